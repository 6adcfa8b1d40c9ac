#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> g_tempCounter{0};

bool closeFd(int fd) {
  // Linux closes the descriptor even when close() reports EINTR.
  return ::close(fd) == 0 || errno == EINTR;
}

// One attempt: the temporary is written, flushed and renamed, or removed.
bool attemptWrite(const fs::path& file, const std::string& text, std::optional<mode_t> mode,
                  std::string& error) {
  fs::path tmp = file;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  // The new content keeps the old file's permissions: a private file stays
  // private.
  bool ok = (!mode || ::fchmod(fd, *mode) == 0) && writeAll(fd, text);
  if (!ok) error = "cannot write " + tmp.string() + ": " + std::strerror(errno);
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    error = "cannot flush " + tmp.string() + ": " + std::strerror(errno);
  }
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

// What stands at `file` when it is not a regular file; empty for a regular
// file or none at all.
std::string notRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (S_ISCHR(st.st_mode)) return "is a character device";
  if (S_ISBLK(st.st_mode)) return "is a block device";
  if (S_ISFIFO(st.st_mode)) return "is a FIFO";
  if (S_ISSOCK(st.st_mode)) return "is a socket";
  return S_ISREG(st.st_mode) ? "" : "is not a regular file";
}

// Where a file the user named is written: what a link names; empty with
// `error` set when that is nothing a file can be written to. `special` tells
// a device or a FIFO, written through rather than replaced.
fs::path outputTarget(const fs::path& file, bool& special, std::string& error) {
  std::error_code ec;
  fs::path target = file;
  struct stat st {};
  special = false;
  if (file.empty() || file.filename().empty()) {
    error = "no file name";
    return {};
  }
  // The user named the link: what it names is written (made if it is not
  // there yet), the link stays.
  for (int hops = 0; ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
    const fs::path next = fs::read_symlink(target, ec);
    if (ec || hops == 40) {
      error = "cannot follow the link " + file.string() + ": " +
              (ec ? ec.message() : std::string("too many links"));
      return {};
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    special = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    if (!special) {
      error = file.string() + " " + notRegular(st) +
              "; only a regular file, a character device or a FIFO can be written";
      return {};
    }
  }
  return target;
}

// Opens the device, FIFO or file at `target` for writing. A FIFO is opened
// without blocking, so one that no process reads is an error, not a hang.
int openForWriting(const fs::path& target, bool special, std::string& error) {
  std::error_code ec;
  if (!special && target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const int fd = ::open(
      target.c_str(),
      O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (special ? 0 : O_CREAT | O_TRUNC), 0644);
  if (fd < 0) {
    error = "cannot write " + target.string() + ": " +
            (errno == ENXIO ? std::string("a FIFO that no process reads") : std::strerror(errno));
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Writes `text` into the device or FIFO at `file` as it is.
bool writeThrough(const fs::path& file, const std::string& text, std::string& error) {
  const int fd = openForWriting(file, true, error);
  if (fd < 0) return false;
  bool ok = writeAll(fd, text);
  if (!ok) error = "cannot write " + file.string() + ": " + std::strerror(errno);
  if (!closeFd(fd) && ok) {
    ok = false;
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
  }
  return ok;
}

}  // namespace

bool writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

bool writeFileAtomically(const fs::path& file, const std::string& text, std::string& error) {
  std::error_code ec;
  if (file.empty() || file.filename().empty()) {
    error = "no file name";
    return false;
  }
  struct stat st {};
  std::optional<mode_t> mode;  // a new file's: the usual, less the umask
  if (::lstat(file.c_str(), &st) == 0) {
    if (const std::string what = notRegular(st); !what.empty()) {
      error = file.string() + " " + what + ", not a regular file; it is not replaced";
      return false;
    }
    mode = st.st_mode & 07777;
  }
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt)
    if (attemptWrite(file, text, mode, error)) return true;
  return false;
}

bool writeOutputFile(const fs::path& file, const std::string& text, std::string& error) {
  bool special = false;
  const fs::path target = outputTarget(file, special, error);
  if (target.empty()) return false;
  return special ? writeThrough(target, text, error) : writeFileAtomically(target, text, error);
}

int openOutputStream(const fs::path& file, std::string& error) {
  bool special = false;
  const fs::path target = outputTarget(file, special, error);
  return target.empty() ? -1 : openForWriting(target, special, error);
}

bool createFileExclusively(const fs::path& file, const std::string& text, std::string& error,
                           bool& taken, unsigned mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        static_cast<mode_t>(mode & 07777));
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  // The umask may have taken bits away; the copy keeps the mode asked for.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && writeAll(fd, text) &&
            (::fsync(fd) == 0 || errno == EINVAL);
  if (!ok) error = "cannot write " + file.string() + ": " + std::strerror(errno);
  ok = closeFd(fd) && ok;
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
    if (dash == 0 || dash == std::string::npos ||
        rest.find_first_not_of("0123456789-") != std::string::npos || dash > 9)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    if (pid == ::getpid() || pid <= 0) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

bool readWholeFile(const fs::path& file, std::string& text, FileReadError& error, size_t maxBytes,
                   Links links) {
  using Kind = FileReadError::Kind;
  auto fail = [&](Kind kind, std::string message) {
    error = {kind, std::move(message)};
    return false;
  };
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                          (links == Links::Refuse ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (errno == ELOOP && links == Links::Refuse)
      return fail(Kind::Link, "is a symbolic link, not followed");
    return fail(Kind::Unreadable, std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? fail(Kind::Folder, "is a folder, not a file")
                               : fail(Kind::NotRegular, "is not a regular file");
  }
  // A regular file reads the same either way; blocking reads keep EAGAIN out.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int why = errno;
      ::close(fd);
      return fail(Kind::Unreadable, std::string("cannot be read: ") + std::strerror(why));
    }
    if (n == 0) break;
    if (static_cast<size_t>(n) > maxBytes - text.size()) {
      ::close(fd);
      return fail(Kind::TooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool readWholeFile(const fs::path& file, std::string& text, std::string& error, size_t maxBytes,
                   Links links) {
  FileReadError why;
  if (readWholeFile(file, text, why, maxBytes, links)) return true;
  error = std::move(why.message);
  return false;
}

}  // namespace engine
