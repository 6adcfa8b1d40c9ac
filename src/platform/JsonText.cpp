#include "platform/JsonText.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

namespace {

using Json = nlohmann::json;

// Builds the tree with the library's own builder and keeps, beside it, where
// in the tree the reader is: for the depth limit, duplicate keys and messages.
class TrackingReader {
 public:
  TrackingReader(Json& out, const JsonReadOptions& options) : dom_(out, false), options_(options) {}

  std::string error;

  bool null() { return value() && dom_.null(); }
  bool boolean(bool v) { return value() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return value() && dom_.number_float(v, s);
  }
  bool string(std::string& v) { return value() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return value() && dom_.binary(v); }

  bool start_object(std::size_t n) { return open(true) && dom_.start_object(n); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    f.key = k;
    if (!f.keys.insert(k).second && options_.duplicateKeys)
      options_.duplicateKeys->push_back("\"" + k + "\" in " + where(frames_.size() - 1));
    return dom_.key(k);
  }
  bool end_object() {
    frames_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return open(false) && dom_.start_array(n); }
  bool end_array() {
    frames_.pop_back();
    return dom_.end_array();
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
    bool object = false;
    size_t count = 0;  // elements of an array so far
    std::string key;
    std::unordered_set<std::string> keys;
  };

  // Counts an array element before its value.
  bool value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
    return true;
  }
  bool open(bool object) {
    value();
    if (frames_.size() >= options_.maxDepth) {
      error = "nested deeper than " + std::to_string(options_.maxDepth) + " levels, at " +
              where(frames_.size());
      return false;
    }
    frames_.push_back({object, 0, {}, {}});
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
        s += (s.empty() ? "" : ".") + f.key;
      else
        s += "[" + std::to_string(f.count == 0 ? 0 : f.count - 1) + "]";
    }
    return s.empty() ? "the top" : s;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const JsonReadOptions& options_;
  std::vector<Frame> frames_;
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
