/*
 * Feeds the same strings to fromCharsByStrtod and std::from_chars and compares the results, with
 * the standard function as the reference instead of a table of numbers.
 */
#include "engine/Charconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace {

// The stand-in of the browser build must read numbers exactly as the
// standard's from_chars does: same value, same end, same error.
TEST(EngineCharconv, TheStrtodStandInAgreesWithFromChars) {
  // Includes forms that strtod alone would take, such as "+1", " 1" and hex: from_chars refuses
  // the first two and reads only the 0 of "0x10".
  const std::vector<std::string> cases = {
      "0",         "1.5",
      "-2.25",     "1e3",
      "1E-3",      ".5",
      "5.",        "-0",
      "12abc",     "3.0 ",
      "",          "-",
      "+1",        " 1",
      "\t2",       "abc",
      "0x10",      "-0x1",
      "1e",        "1e+",
      "inf",       "-inf",
      "nan",       "1e400",
      "0.0000001", "123456789012345678901234567890",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    const char* first = text.data();
    const char* last = first + text.size();
    double expected = -7, actual = -7;
    const auto want = std::from_chars(first, last, expected);
    const auto got = engine::detail::fromCharsByStrtod(first, last, actual);
    EXPECT_EQ(got.ec, want.ec);
    EXPECT_EQ(got.ptr - first, want.ptr - first);
    // NaN is not equal to itself, so for "nan" only the error and the end are compared.
    if (want.ec == std::errc() && expected == expected) {
      EXPECT_EQ(actual, expected);
    }
  }
}

}  // namespace
