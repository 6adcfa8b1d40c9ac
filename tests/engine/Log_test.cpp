#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Log.h"

namespace {

TEST(EngineLog, ASinkThatLogsDoesNotDeadlockNorLoop) {
  engine::Log log;
  log.setConsole(false);
  log.startCapture();
  std::vector<std::string> seen;
  log.addSink([&](engine::LogLevel, const std::string& line) {
    seen.push_back(line);
    log.warning("sink saw: " + line);
  });
  log.addSink([](engine::LogLevel, const std::string&) { throw std::runtime_error("broken"); });
  log.info("one");
  log.info("two");
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(log.captured(),
            (std::vector<std::string>{"one", "sink saw: one", "two", "sink saw: two"}));
}

// A sink blocked on one thread must not stop another thread's writes; their
// lines still reach every sink, in order, once it is free.
TEST(EngineLog, ASlowSinkDoesNotStallAnotherWriter) {
  engine::Log log;
  log.setConsole(false);
  log.startCapture();
  std::mutex m;
  std::condition_variable cv;
  bool inSink = false, otherWrote = false;
  std::vector<std::string> seen;
  log.addSink([&](engine::LogLevel, const std::string& line) {
    std::unique_lock lock(m);
    seen.push_back(line);
    if (line != "first") return;
    inSink = true;
    cv.notify_all();
    cv.wait(lock, [&] { return otherWrote; });
  });
  std::thread main([&] { log.info("first"); });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return inSink; });
  }
  log.info("second");  // returns while the sink above still waits
  log.info("third");
  EXPECT_TRUE(log.contains("third"));
  {
    std::lock_guard lock(m);
    otherWrote = true;
  }
  cv.notify_all();
  main.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
