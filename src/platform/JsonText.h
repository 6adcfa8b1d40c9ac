#pragma once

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

}  // namespace engine
