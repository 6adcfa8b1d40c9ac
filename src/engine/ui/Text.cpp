/*
 * Turns rich text into plain text in one left-to-right scan. stripRichText cuts out each bracketed
 * part that isGameTag accepts and copies everything else; the two small checks above it validate
 * colour digits and sizes.
 */
#include "engine/ui/Text.h"

#include <cctype>

#include "engine/Reflection.h"

namespace engine {

namespace {

// The cast matters: isxdigit is undefined for negative char values, which non-ASCII bytes can be.
bool isHex(std::string_view s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A sign may only come first and a percent sign only last, and at least one digit is needed:
// "+50%" passes, "%" alone does not.
bool isNumber(std::string_view s) {
  if (s.empty()) return false;
  bool digit = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.' || ((c == '+' || c == '-') && i == 0)) {
      continue;
    } else if (c == '%' && i + 1 == s.size()) {
      continue;
    } else {
      return false;
    }
  }
  return digit;
}

// The inside of one <...> is markup the game uses.
bool isGameTag(std::string_view tag) {
  if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/color" || tag == "/size")
    return true;
  if (tag.starts_with("color=")) {
    std::string_view v = tag.substr(6);
    // Quotes are optional, so "#FF0000" in quotes is reduced to the bare seven characters before
    // the length test.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v.size() > 1 && v[0] == '#' && (v.size() == 7 || v.size() == 9) && isHex(v.substr(1));
  }
  if (tag.starts_with("size=")) return isNumber(tag.substr(5));
  return false;
}

}  // namespace

std::string Text::stripRichText(std::string_view rich) {
  std::string out;
  out.reserve(rich.size());
  size_t i = 0;
  while (i < rich.size()) {
    if (rich[i] == '<') {
      const size_t close = rich.find('>', i + 1);
      // When this fails, only the '<' is copied and the scan resumes right after it, so a real tag
      // further on is still found: "<<b>" gives "<".
      if (close != std::string_view::npos && isGameTag(rich.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    out += rich[i++];
  }
  return out;
}

}  // namespace engine

ENGINE_COMPONENT(engine::Text, "Text") {
  using engine::Text;
  t.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
  t.op("SetText", &Text::SetText).op("SetAlpha", &Text::SetAlpha);
}
