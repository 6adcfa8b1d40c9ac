#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace editor {

using Json = nlohmann::json;

// One step into JSON text: a member's key or an array element's index.
using JsonStep = std::variant<std::string, size_t>;
using JsonPath = std::vector<JsonStep>;

// "objects[2].children[0].position", for messages.
std::string describePath(const JsonPath& path);

// Where a value stands in JSON text (comments allowed): bytes [begin, end).
struct TextSpan {
  size_t begin = 0, end = 0;
};

// Finds the value at `path`. A key written twice is its last value, as the
// scene reader takes it. Returns false with `error` set when a step is
// missing or the text is not JSON.
bool findValue(std::string_view text, const JsonPath& path, TextSpan& span, std::string& error);

// Replaces the text of the value at `path` with `valueText` and nothing else.
// When only the last step is missing (a member the author left out), the
// member is added at the end of its object, laid out as its last member is.
bool replaceValue(std::string& text, const JsonPath& path, std::string_view valueText,
                  std::string& error);

// Replaces the array at `path` with the elements of `value` (an array),
// keeping the author's text where it can: an element equal to one written
// there keeps that one's text, comments and the break after it; new ones are
// laid out as the elements were, each on its own line when they stood so.
// A value the text leaves out, or holds as no array, is written as
// replaceValue writes it.
bool replaceElements(std::string& text, const JsonPath& path, const Json& value,
                     std::string& error);

// Appends `elementText` to the array at `path`, after its last element and
// laid out as that one is. When the array's member is missing from its
// object, it is added holding the one element.
bool appendElement(std::string& text, const JsonPath& path, std::string_view elementText,
                   std::string& error);

// Removes the element `index` of the array at `path` with its separator
// comma: on lines of its own, those lines go with it (a comment after it on
// its line too); the rest of the text stays as it was.
bool removeElement(std::string& text, const JsonPath& path, size_t index, std::string& error);

// A value written as an author would on one line: `[0, 1.5, -2]`,
// `{"name": "Lamp", "active": false}`, floats in the fewest digits that
// read back as the same float.
std::string valueText(const Json& value);

}  // namespace editor
