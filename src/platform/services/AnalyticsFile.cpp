/*
 * Writes analytics events as JSON lines, appended to a file or handed to a writer function. Both
 * classes build their lines with analyticsLine and post the result of a dependency check to the
 * engine. The file class opens and closes the file for each event, holding no descriptor in
 * between, and keeps one flag that limits its error logging.
 */
#include "platform/services/AnalyticsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Engine.h"

namespace engine {

namespace {

// O_CREAT makes a missing file but not a missing directory, which has to exist by then.
int openForAppend(const std::filesystem::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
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
    // The error code goes unread: if the directory could not be made, the open below fails too and
    // gives Unavailable.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    int fd = openForAppend(file_);
    if (fd < 0)
      status = DependencyStatus::Unavailable;
    else
      ::close(fd);
  }
  // Completion belongs on the main thread and never inside the caller.
  engine_.post([done = std::move(done), status] {
    if (done) done(status);
  });
}

// Rounds to three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235. The result has no
// newline; the file path adds one before writing, the default console writer while printing.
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
  int fd = openForAppend(file_);
  if (fd < 0) {
    problem = std::strerror(errno);
  } else {
    // One write per line: appends of whole lines never interleave.
    ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0)
      problem = std::strerror(errno);
    else if (static_cast<size_t>(n) != line.size())
      problem = "short write";
    ::close(fd);
  }
  if (problem.empty()) {
    failing_ = false;
    return true;
  }
  // Logs the first failure of a streak: three failures, a success and another failure give two
  // error lines.
  if (!failing_)
    engine_.log().error("analytics: cannot append to " + file_.string() + ": " + problem);
  failing_ = true;
  return false;
}

// ---- console ------------------------------------------------------------------

ConsoleAnalytics::ConsoleAnalytics(Engine& engine, std::optional<DependencyStatus> forced,
                                   Writer writer)
    : engine_(engine), forced_(forced), writer_(std::move(writer)) {
  if (!writer_)
    writer_ = [](const std::string& line) {
      std::fprintf(stdout, "%s\n", line.c_str());
      // Flushed so the line shows at once even when standard output is buffered.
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
