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
// few times. Only a regular file is ever replaced: a symbolic link, a device,
// a FIFO or a socket at `file` is refused and left as it is. Returns false
// with `error` set.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& text,
                         std::string& error);

// Writes a file the user named on the command line (a state dump, a
// recording, a screenshot): a symbolic link is followed to what it names; a
// character device (/dev/null, /dev/stdout) or a FIFO with a reader is written
// through; a regular file or a new name is written atomically as above.
// Anything else (a folder, a block device, a socket, a FIFO no one reads) is
// refused with `error` set.
bool writeOutputFile(const std::filesystem::path& file, const std::string& text,
                     std::string& error);

// Opens a file the user named for writing as it goes (a recording): the same
// files as writeOutputFile take, a regular one emptied first. Returns the
// descriptor, or -1 with `error` set.
int openOutputStream(const std::filesystem::path& file, std::string& error);

// Writes all of `text` to `fd`, going on after interrupted or short writes.
bool writeAll(int fd, const std::string& text);

// Creates `file` holding `text` with permissions `mode` (exactly, whatever
// the umask), only if no file of that name exists yet. Returns false with
// `error` set; `taken` tells that the name was in use.
bool createFileExclusively(const std::filesystem::path& file, const std::string& text,
                           std::string& error, bool& taken, unsigned mode = 0644);

// Removes the temporaries that writers of `file` which no longer run left
// behind (killed mid-save). Those of running writers stay.
void removeStaleTemporaries(const std::filesystem::path& file);

// Whether readWholeFile follows a symbolic link at the path itself. Files of
// the data folder are not followed: a link there could point the game at a
// private file.
enum class Links { Follow, Refuse };

// Reads a whole regular file of at most `maxBytes`. The file is opened
// without blocking, so a FIFO or a device in its place is refused at once
// instead of hanging the game. Returns false with `error` set ("is a folder,
// not a file", "is not a regular file", "is a symbolic link, not followed",
// "cannot be read: ...", "is larger than N bytes").
bool readWholeFile(const std::filesystem::path& file, std::string& text, std::string& error,
                   size_t maxBytes = SIZE_MAX, Links links = Links::Follow);

// Why a file could not be read, for callers that act on the reason.
struct FileReadError {
  enum class Kind { None, Unreadable, Folder, NotRegular, Link, TooLarge };
  Kind kind = Kind::None;
  std::string message;  // as above
};
bool readWholeFile(const std::filesystem::path& file, std::string& text, FileReadError& error,
                   size_t maxBytes = SIZE_MAX, Links links = Links::Follow);

}  // namespace engine
