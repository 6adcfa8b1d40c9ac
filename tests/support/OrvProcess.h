#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct OrvResult {
  int code = -1;  // exit code; -1 when killed by a signal
  std::string out;
  std::string err;
};

// The built `orv`, started without a shell, its output read through pipes.
class OrvProcess {
 public:
  explicit OrvProcess(const std::vector<std::string>& args);
  ~OrvProcess();
  OrvProcess(const OrvProcess&) = delete;
  OrvProcess& operator=(const OrvProcess&) = delete;

  // Reads output until stdout holds `needle`; false on time-out or exit.
  bool waitForOutput(const std::string& needle, std::chrono::milliseconds timeout);
  void signal(int sig);
  // Reads to the end and reaps the process.
  OrvResult finish();

 private:
  bool pump(int timeoutMs);
  int pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  OrvResult result_;
};

OrvResult runOrv(const std::vector<std::string>& args);
// `orv ARGS` with standard output written to `out` (a file or a device that
// exists, opened as it is) and standard error to the file `err`; the exit
// code, -1 when it did not start or was killed.
int runOrvInto(const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& err);

}  // namespace testing_support
