#pragma once

// std::from_chars for doubles where the standard library has it, else a
// stand-in with the same contract over strtod: the libc++ of the browser
// build's compiler has from_chars for integers only.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

namespace detail {

// Like from_chars: no leading blanks or '+', no hex, "C" locale (the only
// one the game sets); `ptr` is where the number ends.
inline std::from_chars_result fromCharsByStrtod(const char* first, const char* last,
                                                double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == '+' || std::isspace(static_cast<unsigned char>(*p)))
    return {first, std::errc::invalid_argument};
  std::string text(first, last);
  // strtod would read "0x1p3" as hex; from_chars stops after the 0.
  const size_t digits = static_cast<size_t>(p - first);
  if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] | 0x20) == 'x')
    text.resize(digits + 1);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc()};
}

}  // namespace detail

inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  return std::from_chars(first, last, value);
#else
  return detail::fromCharsByStrtod(first, last, value);
#endif
}

}  // namespace engine
