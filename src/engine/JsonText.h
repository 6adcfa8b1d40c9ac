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

// Why JSON text was refused. Callers decide on `kind`; `message` is for
// people: "line L, column C: what" when `located`, else where in the tree a
// limit was passed.
struct JsonError {
  enum class Kind : uint8_t {
    None,
    Malformed,         // not JSON
    NumberOutOfRange,  // a number that does not fit a double (1e400)
    TooDeep,           // nesting past JsonReadOptions::maxDepth
    TooLarge,          // past what one text may hold
  };
  Kind kind = Kind::None;
  bool located = false;  // the message starts with the line and column
  std::string message;
};

// Reads JSON text without throwing. On malformed text, a number that does
// not fit a double (1e400) or nesting past the limit, returns false with
// `error` set. Each duplicate key is reported as `"key" in <where>`.
bool readJsonText(std::string_view text, nlohmann::json& out, JsonError& error,
                  const JsonReadOptions& options = {});

// JSON text read into one flat block of values and one of characters: the
// one model of data that scene files, input scripts and the fields of
// components are read from (tools that build JSON build nlohmann trees). A
// scene file is read once, walked once and dropped: as a tree of maps,
// vectors and strings each allocated on its own, building and freeing the
// tree cost more than reading the text. An object lists its members in key
// order, and a key written twice holds its last value, as in the tree above.
class FlatJson {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
  class Value;

  FlatJson() : nodes_(1) {}  // null until read
  Value root() const;

  // A document of one text value, for words that are not JSON.
  static FlatJson text(std::string_view s);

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

// A read-only view of a value of a FlatJson, valid while the document lives
// (copy it freely; it is two words). A member not found is a value that is
// not `valid()` and reads as null. Named as the tree's own tests are, so a
// codec reads the same either way.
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
  // Written without a fraction or exponent.
  bool is_number_integer() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
  // An integer written without a minus sign (up to 2^64 - 1), as the tree
  // reads them; a negative one is Integer.
  bool is_number_unsigned() const { return kind() == Kind::Unsigned; }
  bool is_number_float() const { return kind() == Kind::Float; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  // Elements of an array, members of an object; 0 for anything else.
  size_t size() const { return is_array() || is_object() ? node().count : 0; }
  // Element or member `i` (i < size()), and a member's key.
  Value operator[](size_t i) const { return {doc_, node().first + static_cast<uint32_t>(i)}; }
  std::string_view key(size_t i) const {
    const Node& m = doc_->nodes_[node().first + i];
    return {doc_->chars_.data() + m.keyAt, m.keyLength};
  }
  // An object's members in key order: for (const auto& [key, value] : j.items()).
  struct Member;
  class Members;
  Members items() const;
  // The member of an object by key.
  Value find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).valid(); }
  // A text's characters; empty for anything else.
  std::string_view string() const {
    return is_string() ? std::string_view(doc_->chars_.data() + node().first, node().count)
                       : std::string_view();
  }
  bool boolean() const { return is_boolean() && node().boolean; }
  // An integer as written (is_number_integer()); 0 for anything else. One
  // past INT64_MAX read as int64_t would wrap: check is_number_unsigned()
  // and read unsignedInteger() for those.
  int64_t integer() const {
    return kind() == Kind::Integer
               ? node().integer
               : static_cast<int64_t>(is_number_unsigned() ? node().unsignedInteger : 0);
  }
  uint64_t unsignedInteger() const {
    return kind() == Kind::Unsigned
               ? node().unsignedInteger
               : static_cast<uint64_t>(kind() == Kind::Integer ? node().integer : 0);
  }
  // A number as a double, and as the tree's get<float>() gives it; 0 for
  // anything else.
  double number() const;
  float asFloat() const;
  // The value as compact JSON text, as the tree's dump() writes it (for
  // messages).
  std::string dump() const;
  // The value as a tree of its own, for tools that build JSON from it.
  nlohmann::json toJson() const;

 private:
  friend class FlatJson;
  Value(const FlatJson* doc, uint32_t index) : doc_(doc), index_(index) {}
  const Node& node() const { return doc_->nodes_[index_]; }
  const FlatJson* doc_ = nullptr;
  uint32_t index_ = 0;
};

struct FlatJson::Value::Member {
  std::string_view key;
  Value value;
};

class FlatJson::Value::Members {
 public:
  class iterator {
   public:
    Member operator*() const { return {of_.key(i_), of_[i_]}; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    friend class Members;
    iterator(Value of, size_t i) : of_(of), i_(i) {}
    Value of_;
    size_t i_;
  };
  iterator begin() const { return {of_, 0}; }
  iterator end() const { return {of_, of_.is_object() ? of_.size() : 0}; }

 private:
  friend class Value;
  explicit Members(Value of) : of_(of) {}
  Value of_;
};

inline FlatJson::Value::Members FlatJson::Value::items() const {
  return Members(*this);
}

inline FlatJson::Value FlatJson::root() const {
  return {this, 0};
}

// What codecs read.
using JsonValue = FlatJson::Value;

// Reads JSON text as readJsonText does, with the same errors and duplicate
// key reports (in the order of the text), into `out`.
bool readFlatJson(std::string_view text, FlatJson& out, JsonError& error,
                  const JsonReadOptions& options = {});

}  // namespace engine
