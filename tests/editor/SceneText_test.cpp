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
  EXPECT_TRUE(engine::readJsonText(text, tree, error)) << error.message << "\n" << text;
  const Json* v = &tree;
  for (auto& step : path) {
    if (auto* key = std::get_if<std::string>(&step))
      v = &(*v)[*key];
    else
      v = &(*v)[std::get<size_t>(step)];
  }
  return *v;
}

struct Case {
  const char* name;
  std::string text;
  JsonPath path;
  std::string value;
  std::string expected;  // the whole text after the write
};

// A value changed in place: every byte around it stays, and the text reads
// back with the new value where it was.
TEST(SceneTextWrite, ReplacesOnlyTheValue) {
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
    std::string text = c.text, error;
    ASSERT_TRUE(editor::replaceValue(text, c.path, c.value, error)) << error;
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(at(text, c.path), Json::parse(c.value));
  }
}

// An added element goes after the last one, laid out as it is.
TEST(SceneTextWrite, AppendsWhereTheChildrenStand) {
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
    ASSERT_TRUE(array.is_array());
    EXPECT_EQ(array.back(), Json::parse(c.value));
  }
}

// A path the text does not hold, or text that is not JSON, is refused and
// the text left as it was.
TEST(SceneTextWrite, RefusesWhatItCannotPlace) {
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
    EXPECT_FALSE(editor::replaceValue(text, c.path, "2", error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(text, c.text);
  }
}

// Floats as an author writes them: the fewest digits that read back as the
// same float, integers plain.
TEST(SceneTextWrite, WritesValuesAsAnAuthorWould) {
  EXPECT_EQ(editor::valueText(Json::parse("[0.0, 1.5, -2.0, 30.0, 1250.5]")),
            "[0, 1.5, -2, 30, 1250.5]");
  EXPECT_EQ(editor::valueText(Json(static_cast<double>(0.1f))), "0.1");
  EXPECT_EQ(editor::valueText(Json(0.123456789012)), "0.123456789012");
  EXPECT_EQ(editor::valueText(Json::parse(R"({"a": "x\"y", "b": [true, null]})")),
            R"({"a": "x\"y", "b": [true, null]})");
}

}  // namespace
