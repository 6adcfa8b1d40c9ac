#pragma once

namespace engine {

class Animator;
class SceneObject;
class Shape;

// Which objects make up a character's drawn body. A character is an object
// with an animator; its body is that object and the objects below it, except
// what hangs from one of its bones (props in a hand) and what belongs to a
// character of its own further down.

// Whether `o` is `character` or part of its body.
bool bodyPartOf(const SceneObject& o, const SceneObject& character);

// The character whose body `shape` stands in for: a capsule on a body part
// is drawn as that character's figure, not as a capsule. nullptr otherwise.
const SceneObject* standInOwner(const Shape& shape);

// Whether the character's figure is drawn. Characters that author a body
// (capsule stand-ins, or appearances on objects below them such as outfits)
// show only while one of those is active: hiding the body hides the figure,
// as in a cutscene or while driving. An animated thing made of other shapes
// (a bow, a flag) is drawn as those and gets no figure, unless it carries an
// appearance of its own. Characters with nothing authored always show.
bool figureShown(const SceneObject& character);

}  // namespace engine
