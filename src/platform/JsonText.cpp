#include "platform/JsonText.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;

// Builds the tree itself and keeps, beside it, where in the tree the reader
// is: for the depth limit, duplicate keys and messages. A key is a duplicate
// when its object already holds it, so no set of keys is kept.
//
// The elements of an open array wait in a list kept per array level and go
// into the tree in one exact allocation when the array closes: growing each
// array element by element cost a scene file several allocations per
// object (every position, every child list), and as many frees later.
class TrackingReader {
 public:
  TrackingReader(Json& out, const JsonReadOptions& options) : root_(out), options_(options) {}

  std::string error;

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

  size_t errorByte = 0;  // for messages without a line and column

  bool parse_error(std::size_t byte, const std::string& token,
                   const nlohmann::detail::exception& e) {
    errorByte = byte >= token.size() ? byte - token.size() : 0;  // where the token starts
    // The library's message, without its exception id, as "line L, column C: what".
    std::string what = e.what();
    if (auto end = what.find("] "); what.starts_with("[json.exception") && end != what.npos)
      what = what.substr(end + 2);
    if (auto at = what.find("parse error at "); at != std::string::npos)
      what = what.substr(at + 15);
    else if (e.id == 406)
      what = "number out of range: " + what;
    error = what;
    return false;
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
    if (frames_.size() >= options_.maxDepth) {
      if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
      error = "nested deeper than " + std::to_string(options_.maxDepth) + " levels, at " +
              where(frames_.size());
      return false;
    }
    Json* v = put(Json(object ? Json::value_t::object : Json::value_t::array));
    frames_.push_back({v, object, 0, nullptr});
    if (!object && ++openArrays_ > pending_.size()) pending_.emplace_back();
    return true;
  }
  // "objects[3].children[0]" for the first `n` levels; "the top" for none.
  std::string where(size_t n) const {
    std::string s;
    n = std::min(n, frames_.size());
    for (size_t i = 0; i < n; ++i) {
      // A deep place keeps its first and last steps.
      if (n > 12 && i == 6) {
        s += "...";
        i = n - 4;
      }
      const Frame& f = frames_[i];
      if (f.object)
        s += (s.empty() ? "" : ".") + (f.key ? *f.key : std::string());
      else
        s += "[" + std::to_string(f.count == 0 ? 0 : f.count - 1) + "]";
    }
    return s.empty() ? "the top" : s;
  }

  Json& root_;
  const JsonReadOptions& options_;
  std::vector<Frame> frames_;
  Json* member_ = nullptr;
  std::vector<std::vector<Json>> pending_;  // the elements of each open array, outermost first
  size_t openArrays_ = 0;
};

}  // namespace

bool readJsonText(std::string_view text, Json& out, std::string& error,
                  const JsonReadOptions& options) {
  out = Json();
  TrackingReader reader(out, options);
  const bool ok =
      Json::sax_parse(text, &reader, Json::input_format_t::json, true, options.comments);
  if (ok) return true;
  error = reader.error.empty() ? "malformed JSON" : reader.error;
  if (error.starts_with("number out of range")) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < reader.errorByte && i < text.size(); ++i) {
      column = text[i] == '\n' ? 1 : column + 1;
      line += text[i] == '\n' ? 1 : 0;
    }
    error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + error;
  }
  out = Json();
  return false;
}

}  // namespace engine
