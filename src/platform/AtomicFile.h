#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Writes `text` to a temporary file beside `file`, flushes it to disk and
// renames it over `file`, so readers see the old content or the new, never a
// torn file. The temporary's name is unique to the process and the call, so
// two writers sharing a folder never write into each other's temporary, and
// the last rename wins. An interrupted or failed attempt is tried again a
// few times. Returns false with `error` set.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& text,
                         std::string& error);

// Creates `file` holding `text`, only if no file of that name exists yet.
// Returns false with `error` set; `taken` tells that the name was in use.
bool createFileExclusively(const std::filesystem::path& file, const std::string& text,
                           std::string& error, bool& taken);

// Removes the temporaries that writers of `file` which no longer run left
// behind (killed mid-save). Those of running writers stay.
void removeStaleTemporaries(const std::filesystem::path& file);

// Reads a whole regular file of at most `maxBytes`. Returns false with
// `error` set ("is a folder, not a file", "cannot be read: ...", "is larger
// than N bytes").
bool readWholeFile(const std::filesystem::path& file, std::string& text, std::string& error,
                   size_t maxBytes = SIZE_MAX);

}  // namespace engine
