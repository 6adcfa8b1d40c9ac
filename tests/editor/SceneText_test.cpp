/*
 * Runs the functions that write into scene JSON as text, where the author's comments, spacing and
 * line breaks must survive. Most tests walk a table: a copy of the row's text is edited in place,
 * compared byte for byte with the expected text, then read again through `at` and compared as a
 * value. The first check catches damage to the layout, the second an expected text that does not
 * read back as meant. Refused edits must also name their reason and leave the text as it was, and
 * the last test pins how a value is spelled.
 */
#include "editor/SceneText.h"

#include <gtest/gtest.h>

#include "engine/JsonText.h"

namespace {

using editor::Json;
using editor::JsonPath;

// Follows `path` in a tree read from text, as the scene reader reads it.
Json at(const std::string& text, const JsonPath& path) {
  Json tree;
  engine::JsonError error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns one. A
  // text that fails to read is recorded as a failure and the walk still goes on.
  EXPECT_TRUE(engine::readJsonText(text, tree, error)) << error.message << "\n" << text;
  // Walks by pointer to const, so a step cannot add a missing key to the tree: `path` has to exist
  // in the text.
  const Json* v = &tree;
  for (auto& step : path) {
    // A string step picks a member of an object, a size_t step an element of an array.
    if (auto* key = std::get_if<std::string>(&step))
      v = &(*v)[*key];
    else
      v = &(*v)[std::get<size_t>(step)];
  }
  // Returned as a copy, because `tree` ends with this function.
  return *v;
}

// One row for both replaceValue and appendElement. When appending, `path` names the array and
// `value` is the new element.
struct Case {
  const char* name;
  std::string text;
  // Steps are spelled as std::string or size_t to fix which kind each one is. In "nested arrays",
  // a, 0, 1, 1 goes from [[1, [2, 3]], 4] to [1, [2, 3]], to [2, 3], to the 3 that becomes 9.
  JsonPath path;
  // JSON text, not a parsed value. It takes the place of the whole old value, inner spacing
  // included: [ 1,1 ,1 ] becomes [2, 2, 2].
  std::string value;
  std::string expected;  // the whole text after the write
};

// A value changed in place: every byte around it stays, and the text reads
// back with the new value where it was.
TEST(SceneTextWrite, ReplacesOnlyTheValue) {
  // A last key that is missing is added after the last member. Its comma goes directly behind "T",
  // ahead of the line comment, because behind // it would be part of the comment. With a key
  // written twice the second is changed, as a change to the first would still read back as 2.
  const Case cases[] = {
      {"comments around the value",
       "{\"objects\": [ // roots\n  {\"name\": \"A\", /* \"position\": [9] */ \"position\": [0, 0, "
       "0] // start\n  }]}",
       {std::string("objects"), size_t(0), std::string("position")},
       "[1, 2.5, -3]",
       "{\"objects\": [ // roots\n  {\"name\": \"A\", /* \"position\": [9] */ \"position\": [1, "
       "2.5, -3] // start\n  }]}"},
      {"nested arrays",
       "{\"a\": [[1, [2, 3]], 4], \"b\": [5]}",
       {std::string("a"), size_t(0), size_t(1), size_t(1)},
       "9",
       "{\"a\": [[1, [2, 9]], 4], \"b\": [5]}"},
      {"unusual spacing",
       "{ \"objects\" :[\n\t{ \"name\":\"A\" ,\"scale\"  :  [ 1,1 ,1 ]\t}\r\n]}",
       {std::string("objects"), size_t(0), std::string("scale")},
       "[2, 2, 2]",
       "{ \"objects\" :[\n\t{ \"name\":\"A\" ,\"scale\"  :  [2, 2, 2]\t}\r\n]}"},
      {"a key written twice: the last counts",
       "{\"speed\": 1, \"speed\": 2}",
       {std::string("speed")},
       "3",
       "{\"speed\": 1, \"speed\": 3}"},
      {"brackets, quotes and slashes inside strings before it",
       R"({"s": "a]}\"// /*", "k\"ey": {"x": 1}, "x": true})",
       {std::string("x")},
       "false",
       R"({"s": "a]}\"// /*", "k\"ey": {"x": 1}, "x": false})"},
      {"a record inside an array of records",
       "{\"calls\": [{\"op\": \"A\"}, {\"op\": \"B\", \"arg\": {\"n\": 1}}]}",
       {std::string("calls"), size_t(1), std::string("arg"), std::string("n")},
       "2",
       "{\"calls\": [{\"op\": \"A\"}, {\"op\": \"B\", \"arg\": {\"n\": 2}}]}"},
      {"a member left out, on lines of their own, after a line comment",
       "{\n  \"name\": \"A\",\n  \"tag\": \"T\" // tagged\n}",
       {std::string("active")},
       "false",
       "{\n  \"name\": \"A\",\n  \"tag\": \"T\", // tagged\n  \"active\": false\n}"},
      {"a member left out, on one line",
       "{\"name\": \"A\" /* x */}",
       {std::string("active")},
       "false",
       "{\"name\": \"A\", \"active\": false /* x */}"},
      {"a member of an empty object",
       "{ }",
       {std::string("active")},
       "true",
       "{\"active\": true }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edit happens in place, so it works on a copy and the row keeps its original.
    std::string text = c.text, error;
    ASSERT_TRUE(editor::replaceValue(text, c.path, c.value, error)) << error;
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(at(text, c.path), Json::parse(c.value));
  }
}

// An added element goes after the last one, laid out as it is.
TEST(SceneTextWrite, AppendsWhereTheChildrenStand) {
  // As with members, the new comma lands before "// last" and the element on a new line with the
  // indent of its neighbours. Where the key itself is missing, an array holding the one element is
  // added under it.
  const Case cases[] = {
      {"children on lines of their own",
       "{\"name\": \"Yard\", \"children\": [\n    {\"name\": \"A\"},\n    {\"name\": \"B\"} // "
       "last\n  ]}",
       {std::string("children")},
       "{\"name\": \"C\"}",
       "{\"name\": \"Yard\", \"children\": [\n    {\"name\": \"A\"},\n    {\"name\": \"B\"}, // "
       "last\n    {\"name\": \"C\"}\n  ]}"},
      {"children on one line",
       "{\"children\": [{\"name\": \"A\"}]}",
       {std::string("children")},
       "{\"name\": \"C\"}",
       "{\"children\": [{\"name\": \"A\"}, {\"name\": \"C\"}]}"},
      {"no children yet",
       "{\"name\": \"Yard\"}",
       {std::string("children")},
       "{\"name\": \"C\"}",
       "{\"name\": \"Yard\", \"children\": [{\"name\": \"C\"}]}"},
      {"an empty array",
       "{\"objects\": []}",
       {std::string("objects")},
       "{\"name\": \"C\"}",
       "{\"objects\": [{\"name\": \"C\"}]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text, error;
    ASSERT_TRUE(editor::appendElement(text, c.path, c.value, error)) << error;
    EXPECT_EQ(text, c.expected);
    const Json array = at(text, c.path);
    // Checked first, because back() names the last element only on an array.
    ASSERT_TRUE(array.is_array());
    // The new element has to be last, not merely present.
    EXPECT_EQ(array.back(), Json::parse(c.value));
  }
}

// A removed element takes its comma and, standing on lines of its own, those
// lines and a comment after it; every other byte stays. The text reads back
// as the array without it.
TEST(SceneTextWrite, RemovesAnElementWithItsCommaAndLines) {
  // B spans two lines and each element has a comment after it, so the rows show which lines and
  // comments leave with an element. The refusal at the end uses this text too.
  const std::string lines = R"({"components": [
      {"type": "A"}, // a
      {"type": "B",
       "size": [1, 2]}, /* b */
      {"type": "C"} // c
    ]})";
  // No path here, as each row edits "components". Removing the last element also takes the comma
  // of the one before it, which would otherwise be left trailing, while that one's comment stays.
  const struct {
    const char* name;
    std::string text;
    size_t index;
    std::string expected;
  } cases[] = {
      {"one line, the first", R"({"components": [{"type": "A"}, {"type": "B"}, {"type": "C"}]})", 0,
       R"({"components": [{"type": "B"}, {"type": "C"}]})"},
      {"one line, the middle", R"({"components": [{"type": "A"}, {"type": "B"}, {"type": "C"}]})",
       1, R"({"components": [{"type": "A"}, {"type": "C"}]})"},
      {"one line, the last", R"({"components": [{"type": "A"}, {"type": "B"}]} // after)", 1,
       R"({"components": [{"type": "A"}]} // after)"},
      {"the only one", R"({"name": "Lamp", "components": [ {"type": "A"} ]})", 0,
       R"({"name": "Lamp", "components": []})"},
      {"lines, the first with its comment", lines, 0, R"({"components": [
      {"type": "B",
       "size": [1, 2]}, /* b */
      {"type": "C"} // c
    ]})"},
      {"lines, the middle over two lines", lines, 1, R"({"components": [
      {"type": "A"}, // a
      {"type": "C"} // c
    ]})"},
      {"lines, the last: the comma before it goes", lines, 2, R"({"components": [
      {"type": "A"}, // a
      {"type": "B",
       "size": [1, 2]} /* b */
    ]})"},
      {"the last after others on its line, with its comment",
       "{\"components\": [{\"type\": \"A\"}, {\"type\": \"B\"} // b\n]}", 1,
       "{\"components\": [{\"type\": \"A\"}\n]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text, error;
    ASSERT_TRUE(editor::removeElement(text, {std::string("components")}, c.index, error)) << error;
    EXPECT_EQ(text, c.expected);
    // The wanted array comes from the original text with the element erased from the tree, so it
    // does not depend on the expected text being right.
    Json was = at(c.text, {std::string("components")});
    was.erase(c.index);
    EXPECT_EQ(at(text, {std::string("components")}), was);
  }
  std::string text = lines, error;
  // The array has elements 0 to 2, so 3 is the first index past the end.
  EXPECT_FALSE(editor::removeElement(text, {std::string("components")}, 3, error));
  EXPECT_NE(error.find("no components[3]"), std::string::npos) << error;
  EXPECT_EQ(text, lines);
}

// A scene event's calls replaced as a list: a call equal to one written keeps
// its text and what follows it (comments, the break), new ones are laid out
// as the calls stand.
TEST(SceneTextWrite, ReplacesCallsKeepingTheAuthorsText) {
  // Comments stand after the bracket, after a comma and after the last call without one, so the
  // rows show which call each comment belongs to.
  const std::string lines =
      "{\"onClick\": [ // in order\n"
      "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
      "    {\"op\": \"Press\"},\n"
      "    {\"target\": \"B\", \"op\": \"SetText\", \"arg\": \"hi\"} // last\n"
      "  ]}";
  const char* a = R"({"target": "A", "op": "SetActive", "arg": true})";
  const char* press = R"({"op": "Press"})";
  const char* b = R"({"target": "B", "op": "SetText", "arg": "hi"})";
  // Not among the calls in `lines`, so there it always counts as new and is laid out afresh.
  const char* c = R"({"target": "C", "op": "SetAlpha", "arg": 0.5})";
  const struct {
    const char* name;
    std::string text;
    // The whole list wanted afterwards, not a change to it: {a, press} on `lines` means that the
    // third call goes, and an empty list leaves [].
    std::vector<const char*> calls;
    std::string expected;
  } cases[] = {
      {"a call appended after a last one with a comment",
       lines,
       {a, press, b, c},
       "{\"onClick\": [ // in order\n"
       "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
       "    {\"op\": \"Press\"},\n"
       "    {\"target\": \"B\", \"op\": \"SetText\", \"arg\": \"hi\"}, // last\n"
       "    {\"target\": \"C\", \"op\": \"SetAlpha\", \"arg\": 0.5}\n"
       "  ]}"},
      {"the middle call changed",
       lines,
       {a, c, b},
       "{\"onClick\": [ // in order\n"
       "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
       "    {\"target\": \"C\", \"op\": \"SetAlpha\", \"arg\": 0.5},\n"
       "    {\"target\": \"B\", \"op\": \"SetText\", \"arg\": \"hi\"} // last\n"
       "  ]}"},
      {"the last call changed: its comment stays at the end",
       lines,
       {a, press, c},
       "{\"onClick\": [ // in order\n"
       "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
       "    {\"op\": \"Press\"},\n"
       "    {\"target\": \"C\", \"op\": \"SetAlpha\", \"arg\": 0.5} // last\n"
       "  ]}"},
      {"the last call removed, its comment with it",
       lines,
       {a, press},
       "{\"onClick\": [ // in order\n"
       "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
       "    {\"op\": \"Press\"}\n"
       "  ]}"},
      {"the first call moved down",
       lines,
       {press, a, b},
       "{\"onClick\": [ // in order\n"
       "    {\"op\": \"Press\"},\n"
       "    {\"target\": \"A\", \"op\": \"SetActive\", \"arg\": true}, // first\n"
       "    {\"target\": \"B\", \"op\": \"SetText\", \"arg\": \"hi\"} // last\n"
       "  ]}"},
      {"only the first left: its comment before the closing bracket",
       "{\"onClick\": [{\"op\": \"Press\"}, // one\n {\"op\": \"Fire\"}]}",
       {press},
       "{\"onClick\": [{\"op\": \"Press\"} // one\n]}"},
      {"unusual spacing",
       "{\"onClick\":[\n\t{\"op\":\"Press\"} ,\n\t{\"op\":\"Fire\"}\n]}",
       {press, R"({"op": "Fire"})", c},
       "{\"onClick\":[\n\t{\"op\":\"Press\"} ,\n\t{\"op\":\"Fire\"},\n\t{\"target\": \"C\", "
       "\"op\": \"SetAlpha\", \"arg\": 0.5}\n]}"},
      {"calls on one line",
       R"({"onClick": [{"op": "Press"}, {"op": "Fire"}]})",
       {press, c},
       R"({"onClick": [{"op": "Press"}, {"target": "C", "op": "SetAlpha", "arg": 0.5}]})"},
      {"no calls yet", R"({"onClick": [ ]})", {press}, R"({"onClick": [{"op": "Press"}]})"},
      {"every call removed", lines, {}, "{\"onClick\": []}"},
      {"the event left out",
       R"({"type": "Button"})",
       {a},
       R"({"type": "Button", "onClick": [{"target": "A", "op": "SetActive", "arg": true}]})"},
  };
  // Inside the loop `c` is the row and hides the call text of the same name above.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as an array, since with no calls to push a plain Json would stay null and not equal
    // the [] read back.
    Json calls = Json::array();
    for (const char* call : c.calls) calls.push_back(Json::parse(call));
    std::string text = c.text, error;
    ASSERT_TRUE(editor::replaceElements(text, {std::string("onClick")}, calls, error)) << error;
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(at(text, {std::string("onClick")}), calls);
  }
}

// A path the text does not hold, or text that is not JSON, is refused and
// the text left as it was.
TEST(SceneTextWrite, RefusesWhatItCannotPlace) {
  // Only the last key of a path may be missing and be added; a missing x with b below it is
  // refused. The message names the path as far as the step that failed, such as a[3].
  const struct {
    std::string text;
    JsonPath path;
    std::string message;
  } cases[] = {
      {"{\"a\": {\"b\": 1}}", {std::string("x"), std::string("b")}, "no x"},
      {"{\"a\": [1]}", {std::string("a"), size_t(3)}, "no a[3]"},
      {"{\"a\": 1}", {std::string("a"), std::string("b")}, "a is not an object"},
      {"{\"a\": 1 /* open", {std::string("b")}, "unterminated comment"},
      {"{\"a\": \"open", {std::string("a")}, "unterminated string"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text, error;
    // "2" is valid JSON, so a refusal can only come from the text or the path.
    EXPECT_FALSE(editor::replaceValue(text, c.path, "2", error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(text, c.text);
  }
}

// Floats as an author writes them: the fewest digits that read back as the
// same float, integers plain.
TEST(SceneTextWrite, WritesValuesAsAnAuthorWould) {
  // Read as floating point, 30.0 still has to come out as 30, without the fraction.
  EXPECT_EQ(editor::valueText(Json::parse("[0.0, 1.5, -2.0, 30.0, 1250.5]")),
            "[0, 1.5, -2, 30, 1250.5]");
  // 0.1f widened to double is about 0.10000000149, yet 0.1 is enough to read back as the same
  // float.
  EXPECT_EQ(editor::valueText(Json(static_cast<double>(0.1f))), "0.1");
  // No float holds this value exactly, so the digits of the double must be kept.
  EXPECT_EQ(editor::valueText(Json(0.123456789012)), "0.123456789012");
  EXPECT_EQ(editor::valueText(Json::parse(R"({"a": "x\"y", "b": [true, null]})")),
            R"({"a": "x\"y", "b": [true, null]})");
}

}  // namespace
