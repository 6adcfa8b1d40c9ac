#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/JsonText.h"

namespace {

using engine::FlatJson;
using Json = nlohmann::json;

struct Read {
  bool ok = false;
  Json tree;
  std::string error;
  std::vector<std::string> duplicates;
};

Read asTree(const std::string& text, size_t maxDepth) {
  Read r;
  engine::JsonReadOptions o;
  o.duplicateKeys = &r.duplicates;
  o.maxDepth = maxDepth;
  r.ok = engine::readJsonText(text, r.tree, r.error, o);
  return r;
}

Read asFlat(const std::string& text, size_t maxDepth) {
  Read r;
  engine::JsonReadOptions o;
  o.duplicateKeys = &r.duplicates;
  o.maxDepth = maxDepth;
  FlatJson flat;
  r.ok = engine::readFlatJson(text, flat, r.error, o);
  r.tree = flat.root().toJson();
  return r;
}

struct TextCase {
  const char* name;
  std::string text;
  size_t maxDepth = 200;
};

class FlatJsonReadsAsTheTree : public ::testing::TestWithParam<TextCase> {};

// Scene files are read flat, everything else as a tree: both must see the
// same values, the same repeated keys in the same order, the same errors.
TEST_P(FlatJsonReadsAsTheTree, SameValuesDuplicatesAndErrors) {
  const auto& c = GetParam();
  const Read tree = asTree(c.text, c.maxDepth);
  const Read flat = asFlat(c.text, c.maxDepth);
  EXPECT_EQ(flat.ok, tree.ok);
  EXPECT_EQ(flat.error, tree.error);
  if (tree.ok) {
    EXPECT_EQ(flat.tree, tree.tree) << flat.tree.dump() << "\n" << tree.tree.dump();
    // Equal trees may still differ in kind of number.
    EXPECT_EQ(flat.tree.dump(), tree.tree.dump());
    EXPECT_EQ(flat.duplicates, tree.duplicates);
  } else {
    EXPECT_TRUE(flat.tree.is_null());
  }
}

INSTANTIATE_TEST_SUITE_P(
    JsonText, FlatJsonReadsAsTheTree,
    ::testing::Values(
        TextCase{"Scalars", R"([null, true, false, 0, -7, 18446744073709551615, 2.5, -1e-3, "x"])"},
        TextCase{"NestedArraysAndObjects",
                 R"({"a": [[1, [2, {"b": []}]], {}], "c": {"d": {"e": [3, 4]}}, "f": ""})"},
        TextCase{"KeysOutOfOrder", R"({"zeta": 1, "Zeta": 2, "é": 3, "a b": 4, "": 5, "a": 6})"},
        TextCase{
            "EscapesAndLongStrings",
            R"({"k\"ey": "line\nbreak \u00e9 \ud83d\ude00", "long": "a string longer than any short one"})"},
        TextCase{"CommentsAllowed", "// first\n{\"a\": /* inner */ [1, 2] // last\n}"},
        TextCase{
            "DuplicatesInTextOrder",
            R"({"a": 1, "b": {"c": 1, "c": [2], "c": {"d": 3, "d": 4}}, "a": {"x": 5}, "e": [{"f": 1, "f": 2}]})"},
        TextCase{"DuplicateReplacesAContainer", R"({"a": {"deep": [1, 2, 3]}, "a": 7, "b": 1})"},
        TextCase{"Malformed", R"({"objects": [{"name": "A",}]})"},
        TextCase{"Unterminated", R"({"objects": [)"},
        TextCase{"NumberOutOfRange", "{\"a\": [1,\n 1e400]}"},
        TextCase{"TooDeep", R"({"a": [{"b": [[1]]}]})", 4},
        TextCase{"DeepAtTheLimit", R"({"a": [{"b": [1]}]})", 4}, TextCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlatJson, MembersAreFoundByKeyAndMissingOnesAreInvalid) {
  FlatJson flat;
  std::string error;
  ASSERT_TRUE(
      engine::readFlatJson(R"({"b": [1, 2.5, -3], "a": "t", "c": {"d": true}})", flat, error));
  const FlatJson::Value root = flat.root();
  ASSERT_TRUE(root.is_object());
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(root.key(0), "a");
  EXPECT_EQ(root.key(2), "c");
  EXPECT_EQ(root.find("a").string(), "t");
  EXPECT_TRUE(root.find("c").find("d").boolean());
  const FlatJson::Value b = root.find("b");
  ASSERT_TRUE(b.is_array());
  EXPECT_EQ(b.size(), 3u);
  EXPECT_FLOAT_EQ(b[1].asFloat(), 2.5f);
  EXPECT_FLOAT_EQ(b[2].asFloat(), -3.0f);
  for (const FlatJson::Value missing : {root.find("z"), b.find("a"), root.find("a").find("a")}) {
    EXPECT_FALSE(missing.valid());
    EXPECT_FALSE(missing.is_object() || missing.is_array() || missing.is_string());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_TRUE(missing.toJson().is_null());
  }
}

TEST(FlatJson, AFailedReadLeavesNothingOfAnEarlierOne) {
  FlatJson flat;
  std::string error;
  ASSERT_TRUE(engine::readFlatJson(R"({"a": [1, 2]})", flat, error));
  EXPECT_FALSE(engine::readFlatJson(R"({"a": [1, 2)", flat, error));
  EXPECT_TRUE(flat.root().is_null());
  EXPECT_EQ(flat.root().size(), 0u);
}

}  // namespace
