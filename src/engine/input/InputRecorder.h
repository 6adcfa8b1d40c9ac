#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/InputScript.h"
#include "engine/input/KeyAxes.h"

namespace engine {

// What a player did in a live session, written down as an input script.
// Live input goes through here instead of straight to the controls: each
// line is applied at the start of the next frame, where a script line would
// run, and recorded with that frame's time, so `orv run --input` replays it
// on the same frames. Lines that the session's own input script applies are
// recorded too.
class InputRecorder final : public EngineSystem {
 public:
  explicit InputRecorder(Engine& engine) : EngineSystem(engine) {}
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Just before the input script's lines of the frame.
  int order() const override { return -1001; }
  void beforeUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "recorder"; }

  // A line of a registered verb without its time ("finger down 3 120 80");
  // a line the verb refuses throws InputScriptError.
  void queue(const std::string& line);
  // Decided when it runs: returns the line that stands for what it did ("" for nothing).
  void queueAction(std::function<std::string(Engine&)> action);
  // A line that the input script has just applied.
  void note(const std::string& verb, const std::vector<std::string>& args);

  // The script: `header` as comments, the lines, and a quit on the last frame.
  std::string script(const std::string& header) const;

  // Writes the script to `file` as it goes: the header now, each line as it
  // is recorded, so a session that dies leaves every line up to its end.
  // False with `error` set when the file cannot be opened.
  bool writeAsItGoes(const std::filesystem::path& file, const std::string& header,
                     std::string& error);
  // Ends the file with the quit line and closes it. False with `error` set
  // when a line could not be written.
  bool finishFile(std::string& error);

 private:
  struct Pending {
    InputScript::Action action;
    std::string line;
    std::function<std::string(Engine&)> decided;
  };
  void record(const std::string& line);

  std::vector<Pending> pending_;
  std::vector<std::string> lines_;
  int fd_ = -1;  // the file written as it goes
  std::string writeError_;
};

// One word of a script line, quoted when it needs to be.
std::string scriptWord(const std::string& word);
// The lines that stand for held keys and for one finger's move.
std::string keysLine(const KeyAxes& keys);
std::string fingerLine(const char* what, int64_t finger, glm::vec2 point);

}  // namespace engine
