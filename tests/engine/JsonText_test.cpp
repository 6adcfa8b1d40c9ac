/*
 * Checks that the engine's two JSON readers, one building a tree and one a flat document, agree on
 * values, repeated keys and errors. Each table text is read once by each into the same Read
 * record, so the outcomes compare field by field; where the tree read succeeds, expectSameView
 * also walks the flat view and the tree in step. The plain tests below the table fix what the flat
 * view answers for missing members and wrong kinds, for a bare text, and after a failed read into
 * a document that held data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/JsonText.h"

namespace {

using engine::FlatJson;
using engine::JsonError;
using Json = nlohmann::json;

// One reader's outcome in a form common to both: a flat document is turned into a tree, so the
// same comparisons serve either.
struct Read {
  bool ok = false;
  Json tree;
  JsonError error;
  std::vector<std::string> duplicates;
};

Read asTree(const std::string& text, size_t maxDepth) {
  Read r;
  engine::JsonReadOptions o;
  // The options point into the local r, so they must not be used after this read returns.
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
  // Converted even when the read failed: the table test counts on a refused text leaving a null
  // root here.
  r.tree = flat.root().toJson();
  return r;
}

// The view answers every question a codec asks as the tree does.
void expectSameView(FlatJson::Value v, const Json& j, const std::string& where) {
  // Traces of nested calls pile up, so a failure deep in a document prints its path, such as "the
  // top.a[0][1]".
  SCOPED_TRACE(where);
  // A difference of kind ends this call, since the typed getters further down make sense only when
  // both sides agree on the kind.
  ASSERT_EQ(v.is_null(), j.is_null());
  ASSERT_EQ(v.is_boolean(), j.is_boolean());
  ASSERT_EQ(v.is_number(), j.is_number());
  ASSERT_EQ(v.is_number_integer(), j.is_number_integer());
  ASSERT_EQ(v.is_number_unsigned(), j.is_number_unsigned());
  ASSERT_EQ(v.is_number_float(), j.is_number_float());
  ASSERT_EQ(v.is_string(), j.is_string());
  ASSERT_EQ(v.is_array(), j.is_array());
  ASSERT_EQ(v.is_object(), j.is_object());
  EXPECT_EQ(v.dump(), j.dump());
  if (j.is_boolean()) {
    EXPECT_EQ(v.boolean(), j.get<bool>());
  }
  if (j.is_string()) {
    EXPECT_EQ(v.string(), j.get<std::string>());
  }
  if (j.is_number()) {
    EXPECT_EQ(v.number(), j.get<double>());
    EXPECT_EQ(v.asFloat(), j.get<float>());
  }
  // In nlohmann an unsigned number is an integer too, so 18446744073709551615 comes through here:
  // as int64_t it converts to -1, and the view must give the same.
  if (j.is_number_integer()) {
    EXPECT_EQ(v.integer(), j.get<int64_t>());
    EXPECT_EQ(v.unsignedInteger(), j.get<uint64_t>());
  }
  if (j.is_array()) {
    ASSERT_EQ(v.size(), j.size());
    for (size_t i = 0; i < j.size(); ++i)
      expectSameView(v[i], j[i], where + "[" + std::to_string(i) + "]");
  }
  if (j.is_object()) {
    ASSERT_EQ(v.size(), j.size());
    // The tree keeps its keys sorted, so the view must list members in that order and not in the
    // order of the text: "Zeta" comes before "a", and "zeta" after "a b". The size check above
    // keeps this iterator from running past the end.
    auto it = j.begin();
    for (const auto& [key, value] : v.items()) {
      EXPECT_EQ(key, it.key());
      EXPECT_TRUE(v.find(key).valid());
      expectSameView(value, it.value(), where + "." + std::string(key));
      ++it;
    }
    EXPECT_TRUE(it == j.end());
  }
}

struct TextCase {
  const char* name;
  std::string text;
  size_t maxDepth = 200;
  // None means that both readers must accept the text; any other kind must be reported by both.
  JsonError::Kind refused = JsonError::Kind::None;
};

class FlatJsonReadsAsTheTree : public ::testing::TestWithParam<TextCase> {};

// Scene files are read flat, everything else as a tree: both must see the
// same values, the same repeated keys in the same order, the same errors.
TEST_P(FlatJsonReadsAsTheTree, SameValuesDuplicatesAndErrors) {
  const auto& c = GetParam();
  const Read tree = asTree(c.text, c.maxDepth);
  const Read flat = asFlat(c.text, c.maxDepth);
  EXPECT_EQ(flat.ok, tree.ok);
  EXPECT_EQ(flat.error.message, tree.error.message);
  EXPECT_EQ(flat.error.located, tree.error.located);
  EXPECT_EQ(flat.error.kind, c.refused);
  EXPECT_EQ(tree.error.kind, c.refused);
  // Only the library's syntax errors and numbers out of range know their line.
  EXPECT_EQ(tree.error.located, tree.error.message.starts_with("line ")) << tree.error.message;
  if (tree.ok) {
    // asFlat hands back only a converted tree, so the text is read once more to get a live view,
    // this time with the default options.
    FlatJson doc;
    JsonError error;
    ASSERT_TRUE(engine::readFlatJson(c.text, doc, error));
    expectSameView(doc.root(), tree.tree, "the top");
    EXPECT_EQ(flat.tree, tree.tree) << flat.tree.dump() << "\n" << tree.tree.dump();
    // Equal trees may still differ in kind of number.
    EXPECT_EQ(flat.tree.dump(), tree.tree.dump());
    EXPECT_EQ(flat.duplicates, tree.duplicates);
  } else {
    EXPECT_TRUE(flat.tree.is_null());
  }
}

// The two depth cases share a limit of 4. An object, array, object and array make exactly 4 levels
// and pass; one more array inside makes 5 and is refused.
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
        TextCase{"Malformed", R"({"objects": [{"name": "A",}]})", 200, JsonError::Kind::Malformed},
        TextCase{"Unterminated", R"({"objects": [)", 200, JsonError::Kind::Malformed},
        TextCase{"NumberOutOfRange", "{\"a\": [1,\n 1e400]}", 200,
                 JsonError::Kind::NumberOutOfRange},
        TextCase{"TooDeep", R"({"a": [{"b": [[1]]}]})", 4, JsonError::Kind::TooDeep},
        TextCase{"DeepAtTheLimit", R"({"a": [{"b": [1]}]})", 4},
        TextCase{"Empty", "", 200, JsonError::Kind::Malformed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlatJson, MembersAreFoundByKeyAndMissingOnesAreInvalid) {
  FlatJson flat;
  JsonError error;
  ASSERT_TRUE(
      engine::readFlatJson(R"({"b": [1, 2.5, -3], "a": "t", "c": {"d": true}})", flat, error));
  const FlatJson::Value root = flat.root();
  ASSERT_TRUE(root.is_object());
  ASSERT_EQ(root.size(), 3u);
  // Members are indexed in key order: "a" is number 0 although the text starts with "b".
  EXPECT_EQ(root.key(0), "a");
  EXPECT_EQ(root.key(2), "c");
  EXPECT_EQ(root.find("a").string(), "t");
  EXPECT_TRUE(root.find("c").find("d").boolean());
  const FlatJson::Value b = root.find("b");
  ASSERT_TRUE(b.is_array());
  EXPECT_EQ(b.size(), 3u);
  EXPECT_FLOAT_EQ(b[1].asFloat(), 2.5f);
  EXPECT_FLOAT_EQ(b[2].asFloat(), -3.0f);
  // Three ways to miss: an absent key, a key asked of an array, and a key asked of a string. Each
  // gives an invalid value that can still be queried, which is what lets finds be chained without
  // a check at every step.
  for (const FlatJson::Value missing : {root.find("z"), b.find("a"), root.find("a").find("a")}) {
    EXPECT_FALSE(missing.valid());
    EXPECT_FALSE(missing.is_object() || missing.is_array() || missing.is_string());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_TRUE(missing.toJson().is_null());
    EXPECT_EQ(missing.string(), "");
    EXPECT_EQ(missing.number(), 0.0);
    EXPECT_TRUE(missing.items().begin() == missing.items().end());
  }
  // Asked for the wrong kind, a value answers as nothing, not with its bits.
  EXPECT_EQ(root.find("a").number(), 0.0);
  // The element is 2.5, and the answer is 0 rather than a truncated 2.
  EXPECT_EQ(b[1].integer(), 0);
  EXPECT_EQ(b.string(), "");
  EXPECT_FALSE(root.find("a").boolean());
}

TEST(FlatJson, AWordThatIsNotJsonIsATextValue) {
  // The words are taken as they are, not parsed; the quotes gain their backslashes only in dump.
  const FlatJson doc = FlatJson::text("Hero \"the\" Great");
  ASSERT_TRUE(doc.root().is_string());
  EXPECT_EQ(doc.root().string(), "Hero \"the\" Great");
  EXPECT_EQ(doc.root().dump(), R"("Hero \"the\" Great")");
}

TEST(FlatJson, AFailedReadLeavesNothingOfAnEarlierOne) {
  FlatJson flat;
  JsonError error;
  ASSERT_TRUE(engine::readFlatJson(R"({"a": [1, 2]})", flat, error));
  // The text breaks off inside the array, after the reader has already met valid values, and goes
  // into the same document as the good read before it.
  EXPECT_FALSE(engine::readFlatJson(R"({"a": [1, 2)", flat, error));
  EXPECT_TRUE(flat.root().is_null());
  EXPECT_EQ(flat.root().size(), 0u);
}

}  // namespace
