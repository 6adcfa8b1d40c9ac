#include "engine/JsonText.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// The library's message, without its exception id, as "line L, column C: what".
std::string parseErrorMessage(const nlohmann::detail::exception& e) {
  std::string what = e.what();
  if (auto end = what.find("] "); what.starts_with("[json.exception") && end != what.npos)
    what = what.substr(end + 2);
  if (auto at = what.find("parse error at "); at != std::string::npos)
    what = what.substr(at + 15);
  else if (e.id == 406)
    what = "number out of range: " + what;
  return what;
}

// Where a token starts, for messages without a line and column.
size_t tokenStart(std::size_t byte, const std::string& token) {
  return byte >= token.size() ? byte - token.size() : 0;
}

// What both readers keep of the first error, and how they take the
// library's parse errors.
struct ReaderError {
  std::string error;
  size_t errorByte = 0;  // for messages without a line and column
  JsonError::Kind errorKind = JsonError::Kind::None;
  bool errorLocated = false;

  bool parse_error(std::size_t byte, const std::string& token,
                   const nlohmann::detail::exception& e) {
    errorByte = tokenStart(byte, token);
    error = parseErrorMessage(e);
    errorKind = e.id == 406 ? JsonError::Kind::NumberOutOfRange : JsonError::Kind::Malformed;
    errorLocated = e.id == 101;  // the library's syntax errors say where
    return false;
  }
};

// The reader's error, with a line and column where the library gave none.
template <class Reader>
JsonError textError(std::string_view text, const Reader& reader) {
  JsonError error;
  error.kind =
      reader.errorKind == JsonError::Kind::None ? JsonError::Kind::Malformed : reader.errorKind;
  error.message = reader.error.empty() ? "malformed JSON" : reader.error;
  error.located = reader.errorLocated;
  const size_t errorByte = reader.errorByte;
  if (error.kind == JsonError::Kind::NumberOutOfRange) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < errorByte && i < text.size(); ++i) {
      column = text[i] == '\n' ? 1 : column + 1;
      line += text[i] == '\n' ? 1 : 0;
    }
    error.message = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                    error.message;
    error.located = true;
  }
  return error;
}

// Refuses an array or object past the depth limit, saying where it opened.
template <class Frames, class Where>
bool tooDeep(Frames& frames, size_t maxDepth, std::string& error, JsonError::Kind& kind,
             const Where& where) {
  if (frames.size() < maxDepth) return false;
  kind = JsonError::Kind::TooDeep;
  if (!frames.empty() && !frames.back().object) ++frames.back().count;  // the place it took
  error = "nested deeper than " + std::to_string(maxDepth) + " levels, at " + where(frames.size());
  return true;
}

// One level of where a reader is: the member being read of an object, or
// how many elements of an array so far.
struct Step {
  bool object = false;
  std::string_view key;
  size_t count = 0;
};

// "objects[3].children[0]" for the first `n` of `levels` levels; "the top"
// for none.
template <class StepAt>
std::string placeOf(size_t n, size_t levels, StepAt step) {
  std::string s;
  n = std::min(n, levels);
  for (size_t i = 0; i < n; ++i) {
    // A deep place keeps its first and last steps.
    if (n > 12 && i == 6) {
      s += "...";
      i = n - 4;
    }
    const Step f = step(i);
    if (f.object)
      s += (s.empty() ? "" : ".") + std::string(f.key);
    else
      s += "[" + std::to_string(f.count == 0 ? 0 : f.count - 1) + "]";
  }
  return s.empty() ? "the top" : s;
}

// Builds the tree itself and keeps, beside it, where in the tree the reader
// is: for the depth limit, duplicate keys and messages. A key is a duplicate
// when its object already holds it, so no set of keys is kept.
//
// The elements of an open array wait in a list kept per array level and go
// into the tree in one exact allocation when the array closes: growing each
// array element by element cost a scene file several allocations per
// object (every position, every child list), and as many frees later.
class TrackingReader : public ReaderError {
 public:
  TrackingReader(Json& out, const JsonReadOptions& options) : root_(out), options_(options) {}

  bool null() { return put(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return put(Json(v)) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)) != nullptr; }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)) != nullptr; }
  bool string(std::string& v) { return put(Json(std::move(v))) != nullptr; }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))) != nullptr; }

  bool start_object(std::size_t) { return open(true); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    auto& members = f.value->get_ref<Json::object_t&>();
    auto [it, added] = members.try_emplace(std::move(k));
    // A duplicate keeps its place; the value read next replaces the first one.
    if (!added && options_.duplicateKeys)
      options_.duplicateKeys->push_back("\"" + k + "\" in " + where(frames_.size() - 1));
    f.key = &it->first;
    member_ = &it->second;
    return true;
  }
  bool end_object() {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() {
    std::vector<Json>& items = pending_[--openArrays_];
    frames_.back().value->get_ref<Json::array_t&>().assign(std::make_move_iterator(items.begin()),
                                                           std::make_move_iterator(items.end()));
    items.clear();  // keeps its room for the next array of this level
    frames_.pop_back();
    return true;
  }

 private:
  struct Frame {
    Json* value = nullptr;
    bool object = false;
    size_t count = 0;                  // elements of an array so far
    const std::string* key = nullptr;  // the member being read, in the tree itself
  };

  // Places a value where the reader is: the root, the next element of an
  // array, or the member whose key came last.
  Json* put(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (!f.object) {
      ++f.count;
      // Only the innermost open array takes elements, and an element that is
      // itself open is the last of its level: nothing moves it until it closes.
      auto& elements = pending_[openArrays_ - 1];
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *member_ = std::move(v);
    return member_;
  }
  bool open(bool object) {
    if (tooDeep(frames_, options_.maxDepth, error, errorKind, [&](size_t n) { return where(n); }))
      return false;
    Json* v = put(Json(object ? Json::value_t::object : Json::value_t::array));
    frames_.push_back({v, object, 0, nullptr});
    if (!object && ++openArrays_ > pending_.size()) pending_.emplace_back();
    return true;
  }
  std::string where(size_t n) const {
    return placeOf(n, frames_.size(), [&](size_t i) {
      const Frame& f = frames_[i];
      return Step{f.object, f.key ? std::string_view(*f.key) : std::string_view(), f.count};
    });
  }

  Json& root_;
  const JsonReadOptions& options_;
  std::vector<Frame> frames_;
  Json* member_ = nullptr;
  std::vector<std::vector<Json>> pending_;  // the elements of each open array, outermost first
  size_t openArrays_ = 0;
};

}  // namespace

bool readJsonText(std::string_view text, Json& out, JsonError& error,
                  const JsonReadOptions& options) {
  out = Json();
  TrackingReader reader(out, options);
  const bool ok =
      Json::sax_parse(text, &reader, Json::input_format_t::json, true, options.comments);
  if (ok) return true;
  error = textError(text, reader);
  out = Json();
  return false;
}

// Reads text into a FlatJson. The values of each open array or object wait
// in a list kept per level; when it closes they go to the flat block in one
// piece, an object's sorted by key with a repeated key's last value kept.
class FlatJsonReader : public ReaderError {
 public:
  FlatJsonReader(FlatJson& out, const JsonReadOptions& options) : out_(out), options_(options) {
    out_ = FlatJson();
  }

  bool null() { return put(Node{}); }
  bool boolean(bool v) {
    Node n;
    n.kind = Kind::Boolean;
    n.boolean = v;
    return put(n);
  }
  bool number_integer(Json::number_integer_t v) {
    Node n;
    n.kind = Kind::Integer;
    n.integer = v;
    return put(n);
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    Node n;
    n.kind = Kind::Unsigned;
    n.unsignedInteger = v;
    return put(n);
  }
  bool number_float(Json::number_float_t v, const std::string&) {
    Node n;
    n.kind = Kind::Float;
    n.number = v;
    return put(n);
  }
  bool string(std::string& v) {
    Node n;
    n.kind = Kind::String;
    n.first = static_cast<uint32_t>(out_.chars_.size());
    n.count = static_cast<uint32_t>(v.size());
    out_.chars_ += v;
    return put(n);
  }
  bool binary(Json::binary_t&) { return false; }  // not in JSON text

  bool start_object(std::size_t) { return open(Kind::Object); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    f.keyAt = static_cast<uint32_t>(out_.chars_.size());
    f.keyLength = static_cast<uint32_t>(k.size());
    f.keyOrder = keys_++;
    out_.chars_ += k;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Kind::Array); }
  bool end_array() { return close(); }

  // Duplicate keys in the order of the text.
  void reportDuplicates() {
    if (!options_.duplicateKeys) return;
    std::sort(duplicates_.begin(), duplicates_.end(),
              [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& d : duplicates_) options_.duplicateKeys->push_back(std::move(d.second));
  }

 private:
  using Node = FlatJson::Node;
  using Kind = FlatJson::Kind;
  struct Frame {
    bool object = false;
    size_t count = 0;                                 // elements of an array so far
    uint32_t keyAt = 0, keyLength = 0, keyOrder = 0;  // the member being read
  };

  std::string_view chars(uint32_t at, uint32_t length) const {
    return {out_.chars_.data() + at, length};
  }

  bool put(const Node& n) {
    if (frames_.empty()) {
      out_.nodes_[0] = n;
      return true;
    }
    Frame& f = frames_.back();
    Node p = n;
    if (f.object) {
      p.keyAt = f.keyAt;
      p.keyLength = f.keyLength;
      p.keyOrder = f.keyOrder;
    } else {
      ++f.count;
    }
    pending_[frames_.size() - 1].push_back(p);
    return true;
  }
  bool open(Kind kind) {
    if (tooDeep(frames_, options_.maxDepth, error, errorKind, [&](size_t n) { return where(n); }))
      return false;
    Node n;
    n.kind = kind;
    put(n);
    frames_.push_back({kind == Kind::Object, 0, 0, 0, 0});
    if (frames_.size() > pending_.size()) pending_.emplace_back();
    return true;
  }
  bool close() {
    const size_t level = frames_.size() - 1;
    std::vector<Node>& items = pending_[level];
    size_t kept = items.size();
    if (frames_.back().object && items.size() > 1) {
      std::sort(items.begin(), items.end(), [&](const Node& a, const Node& b) {
        const auto ka = chars(a.keyAt, a.keyLength);
        const auto kb = chars(b.keyAt, b.keyLength);
        return ka != kb ? ka < kb : a.keyOrder < b.keyOrder;
      });
      // Of a key written more than once, the last value stays.
      kept = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        const bool repeated = kept > 0 && chars(items[kept - 1].keyAt, items[kept - 1].keyLength) ==
                                              chars(items[i].keyAt, items[i].keyLength);
        if (repeated) {
          if (options_.duplicateKeys)
            duplicates_.emplace_back(items[i].keyOrder,
                                     "\"" + std::string(chars(items[i].keyAt, items[i].keyLength)) +
                                         "\" in " + where(level));
          items[kept - 1] = items[i];
        } else {
          items[kept++] = items[i];
        }
      }
    }
    Node& container = level == 0 ? out_.nodes_[0] : pending_[level - 1].back();
    container.first = static_cast<uint32_t>(out_.nodes_.size());
    container.count = static_cast<uint32_t>(kept);
    for (size_t i = 0; i < kept; ++i) out_.nodes_.push_back(items[i]);
    items.clear();  // keeps its room for the next value of this level
    frames_.pop_back();
    return true;
  }
  std::string where(size_t n) const {
    return placeOf(n, frames_.size(), [&](size_t i) {
      const Frame& f = frames_[i];
      return Step{f.object, chars(f.keyAt, f.keyLength), f.count};
    });
  }

  FlatJson& out_;
  const JsonReadOptions& options_;
  std::vector<Frame> frames_;
  std::vector<std::vector<Node>> pending_;  // the values of each open level, outermost first
  uint32_t keys_ = 0;
  std::vector<std::pair<uint32_t, std::string>> duplicates_;  // by the order of their keys
};

FlatJson::Value FlatJson::Value::find(std::string_view key) const {
  if (!is_object()) return {};
  const Node& n = node();
  // Members are sorted by key.
  uint32_t lo = n.first, hi = n.first + n.count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const Node& m = doc_->nodes_[mid];
    const std::string_view k(doc_->chars_.data() + m.keyAt, m.keyLength);
    if (k == key) return {doc_, mid};
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return {};
}

double FlatJson::Value::number() const {
  switch (kind()) {
    case Kind::Integer:
      return static_cast<double>(node().integer);
    case Kind::Unsigned:
      return static_cast<double>(node().unsignedInteger);
    case Kind::Float:
      return node().number;
    default:
      return 0.0;
  }
}

float FlatJson::Value::asFloat() const {
  switch (kind()) {
    case Kind::Integer:
      return static_cast<float>(node().integer);
    case Kind::Unsigned:
      return static_cast<float>(node().unsignedInteger);
    case Kind::Float:
      return static_cast<float>(node().number);
    default:
      return 0.0f;
  }
}

std::string FlatJson::Value::dump() const {
  // Only messages dump values; the tree writes numbers as everything else
  // the game writes them.
  return toJson().dump();
}

FlatJson FlatJson::text(std::string_view s) {
  FlatJson doc;
  doc.nodes_[0].kind = Kind::String;
  doc.nodes_[0].first = 0;
  doc.nodes_[0].count = static_cast<uint32_t>(s.size());
  doc.chars_.assign(s);
  return doc;
}

Json FlatJson::Value::toJson() const {
  if (!doc_) return Json();
  const Node& n = node();
  switch (n.kind) {
    case Kind::Null:
      return Json(nullptr);
    case Kind::Boolean:
      return Json(n.boolean);
    case Kind::Integer:
      return Json(static_cast<Json::number_integer_t>(n.integer));
    case Kind::Unsigned:
      return Json(static_cast<Json::number_unsigned_t>(n.unsignedInteger));
    case Kind::Float:
      return Json(static_cast<Json::number_float_t>(n.number));
    case Kind::String:
      return Json(std::string(string()));
    case Kind::Array: {
      Json::array_t elements;
      elements.reserve(n.count);
      for (uint32_t i = 0; i < n.count; ++i) elements.push_back((*this)[i].toJson());
      return Json(std::move(elements));
    }
    case Kind::Object: {
      Json::object_t members;
      for (uint32_t i = 0; i < n.count; ++i)
        members.emplace_hint(members.end(), std::string(key(i)), (*this)[i].toJson());
      return Json(std::move(members));
    }
  }
  return Json();
}

bool readFlatJson(std::string_view text, FlatJson& out, JsonError& error,
                  const JsonReadOptions& options) {
  FlatJsonReader reader(out, options);
  // Places in the block are 32-bit; scene files are capped far below.
  const bool ok =
      text.size() < (size_t(1) << 31) &&
      Json::sax_parse(text, &reader, Json::input_format_t::json, true, options.comments);
  if (ok) {
    reader.reportDuplicates();
    return true;
  }
  error = text.size() < (size_t(1) << 31)
              ? textError(text, reader)
              : JsonError{JsonError::Kind::TooLarge, false, "text too large"};
  out = FlatJson();
  return false;
}

}  // namespace engine
