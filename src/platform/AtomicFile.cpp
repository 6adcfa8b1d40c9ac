/*
 * Saves and loads whole text files through POSIX descriptors. Replacing a file goes through a
 * temporary in the same folder that is written, synced, closed and only then renamed, while
 * exclusive creation writes straight to the final name. Both share the write loop and the closing
 * helper, and both unlink what they made when a later step fails. The stale cleanup parses the
 * names built in `attemptWrite`, so the two must change together.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> g_tempCounter{0};

// Writes all of `text` to `fd`, going on after interrupted or short writes.
bool writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

bool closeFd(int fd) {
  // Linux closes the descriptor even when close() reports EINTR.
  return ::close(fd) == 0 || errno == EINTR;
}

// One attempt: the temporary is written, flushed and renamed, or removed.
bool attemptWrite(const fs::path& file, const std::string& text, std::string& error) {
  fs::path tmp = file;
  // Gives names such as `save.json.tmp-1234-0`; the counter rises on each attempt, so a retry does
  // not reuse the name just tried.
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = writeAll(fd, text);
  if (!ok) error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
  // EINVAL means the file does not support syncing and is accepted; another sync error keeps the
  // old file in place.
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    error = "cannot flush " + tmp.string() + ": " + std::strerror(errno);
  }
  // `closeFd` stands first so the descriptor is closed even after a failed write; testing `ok`
  // keeps the earlier message.
  if (!closeFd(fd) && ok) {
    ok = false;
    error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    error = "cannot replace " + file.string() + ": " + std::strerror(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace

bool writeFileAtomically(const fs::path& file, const std::string& text, std::string& error) {
  std::error_code ec;
  if (file.empty() || file.filename().empty()) {
    error = "no file name";
    return false;
  }
  if (fs::is_directory(file, ec)) {
    error = file.string() + " is a directory";
    return false;
  }
  // A failure here surfaces through the open in `attemptWrite`, whose message reaches the caller.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt)
    if (attemptWrite(file, text, error)) return true;
  return false;
}

bool createFileExclusively(const fs::path& file, const std::string& text, std::string& error,
                           bool& taken) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = writeAll(fd, text) && (::fsync(fd) == 0 || errno == EINVAL);
  if (!ok) error = "cannot write " + file.string() + ": " + std::strerror(errno);
  ok = closeFd(fd) && ok;
  // The exclusive open succeeded, so the file removed is the one this call created.
  if (!ok) ::unlink(file.c_str());
  return ok;
}

void removeStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    // Lets through rests like `1234-0`. At most nine digits may precede the dash, so the number
    // fits `pid_t` and `std::stol` cannot throw.
    if (dash == 0 || dash == std::string::npos ||
        rest.find_first_not_of("0123456789-") != std::string::npos || dash > 9)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    // This process's own temporaries may belong to a save in progress on another thread.
    if (pid == ::getpid() || pid <= 0) continue;
    // Signal 0 only tests for existence. EPERM means the process exists under another user, so its
    // file stays.
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

bool readWholeFile(const fs::path& file, std::string& text, std::string& error, size_t maxBytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = "is a folder, not a file";
    return false;
  }
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // `text.size()` never exceeds `maxBytes`, so the subtraction cannot wrap. With a limit of
    // 100000, a first read of 65536 leaves 34464, and a longer second chunk is refused.
    if (static_cast<size_t>(n) > maxBytes - text.size()) {
      error = "is larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace engine
