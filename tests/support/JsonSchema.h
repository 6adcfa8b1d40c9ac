#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace testing_support {

// Checks `value` against a JSON Schema (draft 7), for the keywords that the
// scene schema uses: type, enum, const, properties, required,
// additionalProperties, items, minItems, maxItems, minimum, maximum,
// minLength, pattern, allOf, oneOf, if/then/else and local "$ref"s. An
// unknown keyword fails the check, so that the schema cannot outgrow it
// unnoticed. Returns the first problem ("" when the value conforms).
std::string schemaProblem(const nlohmann::json& schema, const nlohmann::json& value);

// Scene files allow // and /* */ comments; this removes them outside strings.
std::string withoutComments(const std::string& text);

}  // namespace testing_support
