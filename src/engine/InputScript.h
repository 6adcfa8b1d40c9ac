#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/JsonText.h"

namespace engine {

class Engine;
class Component;
struct FieldInfo;

// A script refused before the run; what() is "file:line: message".
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by an action whose expectation does not hold: the run stops and
// fails (exit 1) with the message as a one-line diff.
class ExpectationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Timed input for headless runs and tests: one "<seconds> <verb> <args...>"
// per line, "#" comments, blank lines, double-quoted arguments. Verbs are
// registered by the layers that own them; each line is turned into an action
// when the script is parsed, so a bad line is refused before anything runs.
class InputScript {
 public:
  // Limits no script meets, not even hours of recorded play: beyond them a
  // script is refused rather than held in memory.
  static constexpr size_t kMaxBytes = size_t(16) << 20;
  static constexpr int kMaxLines = 1'000'000;

  // Applies one line. Throwing reports a run-time miss ("object not found")
  // as a log line; the run goes on.
  using Action = std::function<void(Engine&)>;
  // Builds the action for one line's arguments (the verb excluded). Returns
  // an empty Action with `error` set to refuse the line.
  using Factory = std::function<Action(const std::vector<std::string>& args, std::string& error)>;

  // Safe during static initialisation. A later registration of the same verb
  // replaces the earlier one.
  // `usage` is one line for `orv run --help`: "ARGS  what it does".
  static void registerCommand(std::string verb, Factory factory, std::string usage = {});
  static bool hasCommand(const std::string& verb);
  static std::vector<std::string> commands();  // sorted
  static std::string usageOf(const std::string& verb);

  struct Entry {
    double time = 0;  // real seconds since the run started
    int line = 0;     // 1-based line in the file
    std::string verb;
    std::vector<std::string> args;
    Action action;
  };

  InputScript() = default;

  // Throws InputScriptError naming the file and line of the first bad line.
  static InputScript parse(const std::string& text, const std::string& fileLabel);
  // Reads and parses a file; a file that cannot be read or is larger than
  // kMaxBytes is an InputScriptError naming it too.
  static InputScript load(const std::filesystem::path& file);

  // Splits one line into words: whitespace separates, "..." groups (with \"
  // and \\ inside), an unquoted # ends the line. Returns false with `error`
  // set on an unterminated quote.
  static bool splitWords(const std::string& line, std::vector<std::string>& words,
                         std::string& error);

  const std::string& file() const { return file_; }
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::string file_;
  std::vector<Entry> entries_;
};

// Runs a script's due lines in file order at the start of each frame, before
// components update. Times count real seconds from when the script was set.
class InputScriptSystem final : public EngineSystem {
 public:
  explicit InputScriptSystem(Engine& engine) : EngineSystem(engine) {}

  int order() const override { return -1000; }
  void beforeUpdate() override;
  nlohmann::json state() const override;
  const char* name() const override { return "input"; }

  void setScript(InputScript script);
  const InputScript& script() const { return script_; }
  // Lines applied so far (including those that missed).
  size_t applied() const { return applied_; }
  bool finished() const { return applied_ == script_.entries().size(); }

  // Set by the "quit" verb; the run loop ends after the current frame.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // The first expectation that failed ("file:line: what differs"); the run
  // has been asked to stop.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // Whether a line holding `text` has been logged since the script was set
  // (only texts that the script's `expect log` lines name are watched).
  bool logSeen(const std::string& text) const;

 private:
  struct LogWatch;
  InputScript script_;
  std::vector<size_t> byTime_;  // line indices by time
  size_t nextDue_ = 0;          // the first of byTime_ not yet due
  std::vector<size_t> due_;     // this frame's lines, in file order
  size_t applied_ = 0;
  double startRealtime_ = 0;
  bool quit_ = false;
  std::string failure_;
  std::shared_ptr<LogWatch> watch_;
};

// A value of a `set` or `expect` line: JSON when it is JSON, else the text
// it is. Refuses numbers out of range and nesting past the limit.
bool readScriptValue(const std::string& word, FlatJson& value, std::string& error);

// Sets a component's field as a `set` line does: through the field's own
// reading, references resolved among the loaded scenes; run-time state and
// scene events refused. A refused value changes nothing; `error` says why
// ("Type.field: what").
bool setComponentField(Engine& engine, Component& component, const FieldInfo& field,
                       JsonValue value, std::string& error);

}  // namespace engine
