#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How JSON text of a data file is read.
struct JsonReadOptions {
  bool comments = true;  // "//" and "/* */" allowed
  // Arrays and objects nested deeper than this are refused: no data file
  // needs it, and deeper text would only cost stack further on.
  size_t maxDepth = 200;
  // Keys written twice in one object; null ignores them (the last one wins).
  std::vector<std::string>* duplicateKeys = nullptr;
};

// Reads JSON text without throwing. On malformed text, a number that does
// not fit a double (1e400) or nesting past the limit, returns false with
// `error` set to "line L, column C: what" (or where in the tree the limit was
// passed). Each duplicate key is reported as `"key" in <where>`.
bool readJsonText(std::string_view text, nlohmann::json& out, std::string& error,
                  const JsonReadOptions& options = {});

// JSON text read into one flat block of values and one of characters. For
// scene files, which are read once, walked once and dropped: as a tree of
// maps, vectors and strings each allocated on its own, building and freeing
// the tree cost more than reading the text. An object lists its members in
// key order, and a key written twice holds its last value, as in the tree
// above.
class FlatJson {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
  class Value;

  FlatJson() : nodes_(1) {}  // null until read
  Value root() const;

 private:
  friend class FlatJsonReader;
  struct Node {
    Kind kind = Kind::Null;
    bool boolean = false;
    uint32_t keyAt = 0, keyLength = 0;  // a member's key, in chars_
    // An array's elements or an object's members in nodes_; a string's
    // characters in chars_.
    uint32_t first = 0, count = 0;
    uint32_t keyOrder = 0;  // of a member's key among the text's keys, while it is read
    union {
      int64_t integer = 0;
      uint64_t unsignedInteger;
      double number;
    };
  };
  std::vector<Node> nodes_;  // the root first
  std::string chars_;
};

// A value of a FlatJson, valid while it lives; a member not found is a
// value that is not `valid()`. Named as the tree's own tests are.
class FlatJson::Value {
 public:
  Value() = default;
  bool valid() const { return doc_ != nullptr; }
  Kind kind() const { return doc_ ? node().kind : Kind::Null; }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_boolean() const { return kind() == Kind::Boolean; }
  bool is_number() const {
    return kind() == Kind::Integer || kind() == Kind::Unsigned || kind() == Kind::Float;
  }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  // Elements of an array, members of an object; 0 for anything else.
  size_t size() const { return is_array() || is_object() ? node().count : 0; }
  // Element or member `i`, and a member's key.
  Value operator[](size_t i) const { return {doc_, node().first + static_cast<uint32_t>(i)}; }
  std::string_view key(size_t i) const {
    const Node& m = doc_->nodes_[node().first + i];
    return {doc_->chars_.data() + m.keyAt, m.keyLength};
  }
  // The member of an object by key.
  Value find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).valid(); }
  std::string_view string() const { return {doc_->chars_.data() + node().first, node().count}; }
  bool boolean() const { return node().boolean; }
  // A number as the tree's get<float>() gives it.
  float asFloat() const;
  // The value as a tree of its own, for readers of trees.
  nlohmann::json toJson() const;

 private:
  friend class FlatJson;
  Value(const FlatJson* doc, uint32_t index) : doc_(doc), index_(index) {}
  const Node& node() const { return doc_->nodes_[index_]; }
  const FlatJson* doc_ = nullptr;
  uint32_t index_ = 0;
};

inline FlatJson::Value FlatJson::root() const {
  return {this, 0};
}

// Reads JSON text as readJsonText does, with the same errors and duplicate
// key reports (in the order of the text), into `out`.
bool readFlatJson(std::string_view text, FlatJson& out, std::string& error,
                  const JsonReadOptions& options = {});

}  // namespace engine
