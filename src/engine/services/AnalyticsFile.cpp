#include "engine/services/AnalyticsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"

namespace engine {

namespace {

// Opens the data folder's file for appending, or says why not. A link is not
// followed (it could point the events into any file of the user's), and a
// FIFO or a device is refused without waiting for a reader. Read too: the
// last byte tells whether a crash left a line unended.
int openForAppend(const std::filesystem::path& file, std::string& problem) {
  const int fd =
      ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    problem = errno == ELOOP ? "it is a symbolic link, not followed" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    problem = "it is not a regular file";
    return -1;
  }
  return fd;
}

// Writes one line whole or not at all: a short write (a full disk) is cut
// back off, so the next line does not start inside a fragment. A last line
// left torn by a crash gets its end of line first.
std::string appendWholeLine(int fd, const std::string& line) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  std::string text = line;
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
    text.insert(text.begin(), '\n');
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n >= 0 && static_cast<size_t>(n) == text.size()) return {};
  const std::string problem = n < 0 ? std::strerror(errno) : "the disk took only part of a line";
  if (n > 0 && ::ftruncate(fd, st.st_size) != 0) return problem + ", and the part stays";
  return problem;
}

}  // namespace

FileAnalytics::FileAnalytics(Engine& engine, std::filesystem::path file,
                             std::optional<DependencyStatus> forced)
    : engine_(engine), file_(std::move(file)), forced_(forced) {}

void FileAnalytics::checkDependencies(CheckDone done) {
  DependencyStatus status = DependencyStatus::Available;
  if (forced_) {
    status = *forced_;
  } else {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::string problem;
    int fd = openForAppend(file_, problem);
    if (fd < 0) {
      engine_.log().error("analytics: cannot append to " + file_.string() + ": " + problem);
      status = DependencyStatus::Unavailable;
    } else {
      ::close(fd);
    }
  }
  // Completion belongs on the main thread and never inside the caller.
  engine_.post([done = std::move(done), status] {
    if (done) done(status);
  });
}

std::string analyticsLine(const std::string& name, double realtime) {
  // Milliseconds are plenty, and keep float noise out of the file.
  const double time = std::round(realtime * 1000.0) / 1000.0;
  nlohmann::json line = {{"event", name}, {"time", time}};
  // Replacement characters keep a bad byte in a name from failing the dump.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void FileAnalytics::logEvent(const std::string& name) {
  append(analyticsLine(name, engine_.time().realtime) + "\n");
}

bool FileAnalytics::append(const std::string& line) {
  std::string problem;
  int fd = openForAppend(file_, problem);
  if (fd >= 0) {
    // One write per line: appends of whole lines never interleave.
    problem = appendWholeLine(fd, line);
    ::close(fd);
  }
  if (problem.empty()) {
    failing_ = false;
    return true;
  }
  if (!failing_)
    engine_.log().error("analytics: cannot append to " + file_.string() + ": " + problem);
  failing_ = true;
  return false;
}

std::vector<std::string> readAnalyticsLines(const std::filesystem::path& file) {
  std::string text, error;
  std::vector<std::string> lines;
  if (!readWholeFile(file, text, error)) return lines;
  size_t start = 0;
  // Only lines with their end count: what follows the last end is torn.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (nlohmann::json::accept(line) && nlohmann::json::parse(line).is_object())
      lines.push_back(std::move(line));
  }
  return lines;
}

// ---- console ------------------------------------------------------------------

ConsoleAnalytics::ConsoleAnalytics(Engine& engine, std::optional<DependencyStatus> forced,
                                   Writer writer)
    : engine_(engine), forced_(forced), writer_(std::move(writer)) {
  if (!writer_)
    writer_ = [](const std::string& line) {
      std::fprintf(stdout, "%s\n", line.c_str());
      std::fflush(stdout);
    };
}

void ConsoleAnalytics::checkDependencies(CheckDone done) {
  engine_.post([done = std::move(done), status = forced_.value_or(DependencyStatus::Available)] {
    if (done) done(status);
  });
}

void ConsoleAnalytics::logEvent(const std::string& name) {
  writer_(analyticsLine(name, engine_.time().realtime));
}

}  // namespace engine
