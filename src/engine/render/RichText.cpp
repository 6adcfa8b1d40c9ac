/*
 * Turns tagged text into styled spans in one pass from left to right. Plain characters gather in a
 * run, and a recognised tag first flushes that run under the style in force and then changes the
 * style. Colours and sizes are stacks with the base style at the bottom, while bold and italic are
 * depth counters. A tag that does not parse changes nothing and stays in the text.
 */
#include "engine/render/RichText.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {

// Accepts the value with or without double quotes. Six digits leave alpha at 1, so #FF0000 gives
// (1, 0, 0, 1), and eight digits set it.
std::optional<glm::vec4> parseColor(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.size() != 7 && v.size() != 9) return std::nullopt;
  if (v[0] != '#') return std::nullopt;
  glm::vec4 c{1.0f};
  for (size_t i = 0; i * 2 + 1 < v.size(); ++i) {
    const char hex[3] = {v[1 + i * 2], v[2 + i * 2], 0};
    // strtol would take a sign or stop quietly at a bad digit, so both characters are checked
    // first.
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return std::nullopt;
    c[static_cast<glm::length_t>(i)] = static_cast<float>(std::strtol(hex, nullptr, 16)) / 255.0f;
  }
  return c;
}

// With a current size of 40, "10" gives 10, "+10" gives 50 and "50%" gives 20. A percent sign wins
// over a leading sign.
std::optional<float> parseSize(std::string_view v, float current) {
  if (v.empty()) return std::nullopt;
  const bool relative = v[0] == '+' || v[0] == '-';
  const bool percent = v.back() == '%';
  std::string digits(v.substr(0, percent ? v.size() - 1 : v.size()));
  bool digit = false;
  for (size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    if (std::isdigit(static_cast<unsigned char>(c)))
      digit = true;
    else if (!(c == '.' || (i == 0 && (c == '+' || c == '-'))))
      return std::nullopt;
  }
  if (!digit) return std::nullopt;
  const float n = std::strtof(digits.c_str(), nullptr);
  float size = percent ? current * n / 100.0f : relative ? current + n : n;
  // A relative size can fall below zero, as "-30" does from 20; it then becomes 0.
  return size > 0.0f ? size : 0.0f;
}

}  // namespace

std::vector<TextSpan> parseRichText(std::string_view rich, glm::vec4 baseColor, float baseSize) {
  std::vector<TextSpan> out;
  std::vector<glm::vec4> colors{baseColor};
  std::vector<float> sizes{baseSize};
  int bold = 0, italic = 0;
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    out.push_back({run, colors.back(), sizes.back(), bold > 0, italic > 0});
    run.clear();
  };
  size_t i = 0;
  while (i < rich.size()) {
    if (rich[i] == '<') {
      const size_t close = rich.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = rich.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == "b" || tag == "i") {
          flush();
          (tag == "b" ? bold : italic) += 1;
        } else if (tag == "/b" || tag == "/i") {
          flush();
          int& depth = tag == "/b" ? bold : italic;
          if (depth > 0) --depth;
        } else if (tag == "/color") {
          flush();
          // The base entry is never popped, so a stray closing tag is swallowed and back() stays
          // valid.
          if (colors.size() > 1) colors.pop_back();
        } else if (tag == "/size") {
          flush();
          if (sizes.size() > 1) sizes.pop_back();
        } else if (tag.starts_with("color=")) {
          if (auto c = parseColor(tag.substr(6))) {
            flush();
            colors.push_back({glm::vec3(*c), c->a * baseColor.a});
          } else {
            known = false;
          }
        } else if (tag.starts_with("size=")) {
          if (auto s = parseSize(tag.substr(5), sizes.back())) {
            flush();
            sizes.push_back(*s);
          } else {
            known = false;
          }
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Only the '<' of an unknown tag is taken here, so a real tag further in is still found:
    // "<x<b>" keeps "<x" as text and then turns bold on.
    run += rich[i++];
  }
  flush();
  return out;
}

}  // namespace engine
