#include "editor/SceneText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/JsonText.h"

namespace editor {

namespace {

// An entry of an array or an object as it stands in the text.
struct Entry {
  size_t lead = 0;  // where the entry starts: its key, or the value itself
  std::string key;  // of a member
  size_t begin = 0, end = 0;
};

struct Container {
  bool object = false;
  size_t open = 0, close = 0;
  std::vector<Entry> entries;
};

struct ScanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Walks JSON text with comments. The text has been read by the scene reader
// before, so this only needs to find its way, and refuses what it cannot.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  size_t skipSpace(size_t p) const {
    while (p < t_.size()) {
      const char c = t_[p];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++p;
      } else if (c == '/' && p + 1 < t_.size() && t_[p + 1] == '/') {
        while (p < t_.size() && t_[p] != '\n') ++p;
      } else if (c == '/' && p + 1 < t_.size() && t_[p + 1] == '*') {
        const size_t close = t_.find("*/", p + 2);
        if (close == std::string_view::npos) fail(p, "unterminated comment");
        p = close + 2;
      } else {
        break;
      }
    }
    return p;
  }

  size_t skipValue(size_t p, int depth) const {
    if (p >= t_.size()) fail(p, "a value was expected");
    const char c = t_[p];
    if (c == '"') return skipString(p);
    if (c == '{' || c == '[') return container(p, depth, false).close + 1;
    size_t q = p;
    while (q < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[q])) || t_[q] == '-' ||
                             t_[q] == '+' || t_[q] == '.'))
      ++q;
    if (q == p) fail(p, "a value was expected");
    return q;
  }

  size_t skipString(size_t p) const {
    for (size_t q = p + 1; q < t_.size(); ++q) {
      if (t_[q] == '\\')
        ++q;
      else if (t_[q] == '"')
        return q + 1;
    }
    fail(p, "unterminated string");
  }

  // The array or object opening at `p`; its entries only when `collect`.
  Container container(size_t p, int depth, bool collect) const {
    if (depth > kMaxDepth) fail(p, "nested too deep");
    Container c;
    c.object = t_[p] == '{';
    c.open = p;
    const char closing = c.object ? '}' : ']';
    p = skipSpace(p + 1);
    if (p < t_.size() && t_[p] == closing) {
      c.close = p;
      return c;
    }
    for (;;) {
      Entry e;
      e.lead = p;
      if (c.object) {
        if (p >= t_.size() || t_[p] != '"') fail(p, "a key was expected");
        const size_t keyEnd = skipString(p);
        if (collect) e.key = Json::parse(t_.substr(p, keyEnd - p)).get<std::string>();
        p = skipSpace(keyEnd);
        if (p >= t_.size() || t_[p] != ':') fail(p, "':' was expected");
        p = skipSpace(p + 1);
      }
      e.begin = p;
      e.end = skipValue(p, depth + 1);
      p = skipSpace(e.end);
      if (collect) c.entries.push_back(std::move(e));
      if (p < t_.size() && t_[p] == ',') {
        p = skipSpace(p + 1);
      } else if (p < t_.size() && t_[p] == closing) {
        c.close = p;
        return c;
      } else {
        fail(p, "',' or '" + std::string(1, closing) + "' was expected");
      }
    }
  }

  [[noreturn]] void fail(size_t p, const std::string& what) const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < p && i < t_.size(); ++i) {
      column = t_[i] == '\n' ? 1 : column + 1;
      line += t_[i] == '\n' ? 1 : 0;
    }
    throw ScanError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                    what);
  }

 private:
  static constexpr int kMaxDepth = 256;
  std::string_view t_;
};

// Where a path leads: the value itself, or, when only its last step is
// missing, the object that would hold it.
struct Walk {
  bool found = false;
  TextSpan span;
  Container parent;
};

bool walk(std::string_view text, const JsonPath& path, Walk& out, std::string& error) {
  try {
    Scanner s(text);
    size_t p = s.skipSpace(0);
    for (size_t i = 0; i < path.size(); ++i) {
      const bool byKey = std::holds_alternative<std::string>(path[i]);
      if (p >= text.size() || text[p] != (byKey ? '{' : '[')) {
        error = describePath({path.begin(), path.begin() + i}) + " is not an " +
                (byKey ? "object" : "array");
        return false;
      }
      Container c = s.container(p, 0, true);
      const Entry* hit = nullptr;
      if (byKey) {
        // The last of a key written twice is the one that counts.
        for (const Entry& e : c.entries)
          if (e.key == std::get<std::string>(path[i])) hit = &e;
      } else if (std::get<size_t>(path[i]) < c.entries.size()) {
        hit = &c.entries[std::get<size_t>(path[i])];
      }
      if (!hit) {
        if (i + 1 == path.size() && byKey) {
          out.parent = std::move(c);
          return true;
        }
        error = "no " + describePath({path.begin(), path.begin() + i + 1}) + " in the text";
        return false;
      }
      p = hit->begin;
    }
    out.found = true;
    out.span = {p, s.skipValue(p, 0)};
    return true;
  } catch (const ScanError& e) {
    error = e.what();
  } catch (const nlohmann::json::exception&) {
    error = "a key is not valid JSON text";
  }
  return false;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Adds `entry` after the last entry of `c`, laid out as that one is: on a
// line of its own with the same indent when it stands on its own line,
// after ", " otherwise. A comment at the end of the last entry's line stays
// with that entry.
void insertLast(std::string& text, const Container& c, const std::string& entry) {
  if (c.entries.empty()) {
    text.insert(c.open + 1, entry);
    return;
  }
  const Entry& last = c.entries.back();
  size_t lineStart = last.lead;
  while (lineStart > 0 && isBlank(text[lineStart - 1])) --lineStart;
  const bool ownLine = lineStart == 0 || text[lineStart - 1] == '\n';
  size_t indentFrom = last.lead;
  while (indentFrom > 0 && text[indentFrom - 1] != '\n') --indentFrom;
  std::string indent;
  for (size_t i = indentFrom; i < last.lead && isBlank(text[i]); ++i) indent += text[i];

  size_t at = last.end;
  while (at < text.size() && isBlank(text[at])) ++at;
  const bool lineComment = text.compare(at, 2, "//") == 0;
  if (lineComment) {
    at = text.find('\n', at);
    if (at == std::string::npos) at = text.size();
  } else {
    at = last.end;
  }
  const std::string lead = ownLine || lineComment ? "\n" + indent : " ";
  text.insert(at, lead + entry);
  text.insert(last.end, ",");
}

std::string memberText(const std::string& key, std::string_view value) {
  return Json(key).dump() + ": " + std::string(value);
}

std::string numberText(double v) {
  char buf[40];
  const bool fromFloat = std::isfinite(v) && static_cast<double>(static_cast<float>(v)) == v;
  // At least the digits before the point, so 30 is "30", not "3e+01".
  const double size = std::fabs(v);
  const int whole = size >= 1 && size < 1e17 ? static_cast<int>(std::log10(size)) + 1 : 1;
  for (int digits = whole; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    const double back = std::strtod(buf, nullptr);
    if (fromFloat ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
  }
  return buf;
}

}  // namespace

std::string describePath(const JsonPath& path) {
  std::string s;
  for (const JsonStep& step : path) {
    if (const auto* key = std::get_if<std::string>(&step))
      s += (s.empty() ? "" : ".") + *key;
    else
      s += "[" + std::to_string(std::get<size_t>(step)) + "]";
  }
  return s.empty() ? "the top" : s;
}

bool findValue(std::string_view text, const JsonPath& path, TextSpan& span, std::string& error) {
  Walk w;
  if (!walk(text, path, w, error)) return false;
  if (!w.found) {
    error = "no " + describePath(path) + " in the text";
    return false;
  }
  span = w.span;
  return true;
}

bool replaceValue(std::string& text, const JsonPath& path, std::string_view valueText,
                  std::string& error) {
  Walk w;
  if (!walk(text, path, w, error)) return false;
  if (w.found)
    text.replace(w.span.begin, w.span.end - w.span.begin, valueText);
  else
    insertLast(text, w.parent, memberText(std::get<std::string>(path.back()), valueText));
  return true;
}

bool replaceElements(std::string& text, const JsonPath& path, const Json& value,
                     std::string& error) {
  Walk w;
  if (!walk(text, path, w, error)) return false;
  if (!w.found || text[w.span.begin] != '[' || !value.is_array())
    return replaceValue(text, path, valueText(value), error);
  Container old;
  try {
    old = Scanner(text).container(w.span.begin, 0, true);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  const std::vector<Entry>& was = old.entries;
  if (value.empty() || was.empty()) {
    text.replace(w.span.begin, w.span.end - w.span.begin, valueText(value));
    return true;
  }
  // The elements' layout: on lines of their own (with the first such one's
  // indent), or one after another.
  bool ownLines = false;
  std::string indent;
  for (const Entry& e : was) {
    size_t from = e.begin;
    while (from > 0 && isBlank(text[from - 1])) --from;
    if (from > 0 && text[from - 1] == '\n') {
      ownLines = true;
      indent = text.substr(from, e.begin - from);
      break;
    }
  }
  const std::string between = ownLines ? ",\n" + indent : ", ";
  // After the last element: a comment on its line goes with it.
  std::string tail = text.substr(was.back().end, old.close - was.back().end);
  size_t comment = 0;
  while (comment < tail.size() && isBlank(tail[comment])) ++comment;
  std::string lastComment;
  if (tail.compare(comment, 2, "//") == 0) {
    const size_t eol = std::min(tail.find('\n', comment), tail.size());
    lastComment = tail.substr(0, eol);
    tail.erase(0, eol);
  }
  // Each new element takes the text of an equal old one not taken yet.
  std::vector<Json> written(was.size());
  for (size_t i = 0; i < was.size(); ++i) {
    engine::JsonError ignored;
    if (!engine::readJsonText(
            std::string_view(text).substr(was[i].begin, was[i].end - was[i].begin), written[i],
            ignored))
      written[i] = Json();
  }
  std::string out = text.substr(old.open, was.front().begin - old.open);
  std::vector<bool> used(was.size(), false);
  bool lastKept = false, endsKept = false;
  for (size_t i = 0; i < value.size(); ++i) {
    size_t k = 0;
    while (k < was.size() && (used[k] || written[k] != value[i])) ++k;
    const bool kept = k < was.size(), last = i + 1 == value.size();
    if (!kept) {
      out += valueText(value[i]);
      if (!last) out += between;
      continue;
    }
    used[k] = true;
    lastKept = lastKept || k + 1 == was.size();
    endsKept = last;
    out += text.substr(was[k].begin, was[k].end - was[k].begin);
    if (k + 1 < was.size()) {
      // What followed it up to the next one: the comma, a comment, the break.
      std::string after = text.substr(was[k].end, was[k + 1].lead - was[k].end);
      if (last) {
        after.erase(Scanner(text).skipSpace(was[k].end) - was[k].end, 1);
        while (!after.empty() && std::isspace(static_cast<unsigned char>(after.back())))
          after.pop_back();
        // A line comment ends before the closing bracket.
        const size_t lineStart = after.rfind('\n');
        if (after.find("//", lineStart == std::string::npos ? 0 : lineStart) != std::string::npos &&
            (tail.empty() || tail.front() != '\n'))
          after += "\n";
      }
      out += after;
    } else if (!last) {
      out += "," + lastComment + (lastComment.empty() ? between.substr(1) : "\n" + indent);
    } else {
      out += lastComment;
    }
  }
  // The old last element changed in place: its comment stays at the end.
  if (!lastKept && !endsKept) out += lastComment;
  out += tail + "]";
  text.replace(w.span.begin, w.span.end - w.span.begin, out);
  return true;
}

bool appendElement(std::string& text, const JsonPath& path, std::string_view elementText,
                   std::string& error) {
  Walk w;
  if (!walk(text, path, w, error)) return false;
  if (!w.found) {
    insertLast(
        text, w.parent,
        memberText(std::get<std::string>(path.back()), "[" + std::string(elementText) + "]"));
    return true;
  }
  if (text[w.span.begin] != '[') {
    error = describePath(path) + " is not an array";
    return false;
  }
  try {
    const Container c = Scanner(text).container(w.span.begin, 0, true);
    insertLast(text, c, std::string(elementText));
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool removeElement(std::string& text, const JsonPath& path, size_t index, std::string& error) {
  Walk w;
  if (!walk(text, path, w, error)) return false;
  if (!w.found || text[w.span.begin] != '[') {
    error = describePath(path) + " is not an array";
    return false;
  }
  Container c;
  try {
    c = Scanner(text).container(w.span.begin, 0, true);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (index >= c.entries.size()) {
    error = "no " + describePath(path) + "[" + std::to_string(index) + "] in the text";
    return false;
  }
  if (c.entries.size() == 1) {
    text.erase(c.open + 1, c.close - c.open - 1);
    return true;
  }
  const Entry& e = c.entries[index];
  const bool last = index + 1 == c.entries.size();
  auto blank = [&](size_t p) { return isBlank(text[p]) || text[p] == '\r'; };
  // On a line of its own: nothing before it on its line, and after it only
  // its comma and a comment.
  size_t lineStart = e.lead;
  while (lineStart > 0 && blank(lineStart - 1)) --lineStart;
  size_t lineEnd = e.end;
  while (lineEnd < c.close && blank(lineEnd)) ++lineEnd;
  if (!last && text[lineEnd] == ',') ++lineEnd;
  while (lineEnd < c.close && blank(lineEnd)) ++lineEnd;
  if (text.compare(lineEnd, 2, "//") == 0) lineEnd = text.find('\n', lineEnd);
  const bool ownLine =
      (lineStart == 0 || text[lineStart - 1] == '\n') && lineEnd < c.close && text[lineEnd] == '\n';
  // The comma before the last element goes with it.
  const size_t comma = last ? Scanner(text).skipSpace(c.entries[index - 1].end) : 0;
  if (ownLine) {
    text.erase(lineStart, lineEnd + 1 - lineStart);
  } else if (!last) {
    text.erase(e.lead, c.entries[index + 1].lead - e.lead);
  } else {
    // A comment after it on its line goes too; the break before the
    // bracket stays.
    size_t end = e.end;
    while (end < c.close && blank(end)) ++end;
    if (text.compare(end, 2, "//") == 0)
      end = text.find('\n', end);
    else if (text.compare(end, 2, "/*") == 0)
      end = text.find("*/", end) + 2;
    else
      end = e.end;
    text.erase(comma, end - comma);
    return true;
  }
  if (last) text.erase(comma, 1);
  return true;
}

std::string valueText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return numberText(value.get<double>());
    case Json::value_t::array: {
      std::string s = "[";
      for (size_t i = 0; i < value.size(); ++i) s += (i ? ", " : "") + valueText(value[i]);
      return s + "]";
    }
    case Json::value_t::object: {
      // The keys that say what an entry is come first, as authors write
      // them: {"type": ...} or {"target": ..., "op": ..., "arg": ...}.
      static const char* const kLeading[] = {"name", "type", "target", "op"};
      std::string s = "{";
      auto add = [&](const std::string& k, const Json& v) {
        s += (s.size() > 1 ? ", " : "") + memberText(k, valueText(v));
      };
      for (const char* k : kLeading)
        if (value.contains(k)) add(k, value[k]);
      for (auto& [k, v] : value.items())
        if (std::find(std::begin(kLeading), std::end(kLeading), k) == std::end(kLeading)) add(k, v);
      return s + "}";
    }
    default:
      return value.dump();
  }
}

}  // namespace editor
