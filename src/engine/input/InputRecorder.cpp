/*
 * Queues live input, applies it at the start of a frame and keeps a timed script line for it.
 * beforeUpdate() drains the queue through record(), which stores the line in memory and, once
 * writeAsItGoes() has opened a file, appends it there too. Lines from an input script come in
 * through note() and are recorded without being applied again. finishFile() ends the file with the
 * quit line and reports the first write error of the session.
 */
#include "engine/input/InputRecorder.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/AtomicFile.h"
#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/input/Pointer.h"

namespace engine {

namespace {

// Seconds cut down to microseconds, never rounded up: the line stays due on
// the frame it was recorded on (frames are far more than 1 µs apart).
std::string timeWord(double seconds) {
  char text[32];
  // For example 1.2345678 becomes 1.234567, where the format alone would round it up to 1.234568.
  std::snprintf(text, sizeof text, "%.6f", std::floor(seconds * 1e6) / 1e6);
  return text;
}

// Each header line gets its own comment mark. An empty header gives no text, and a final newline
// adds no extra line: "a\nb\n" gives two comments.
std::string headerComments(const std::string& header) {
  std::string text;
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    text += "# " + header.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return text;
}

}  // namespace

std::string scriptWord(const std::string& word) {
  // An empty word would vanish from the line and a leading # would look like a comment, so both
  // are quoted, as are words with blanks, quotes or backslashes. The word a"b is written as
  // "a\"b".
  bool plain = !word.empty() && word.front() != '#';
  for (char c : word) plain &= c != ' ' && c != '\t' && c != '"' && c != '\\';
  if (plain) return word;
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void InputRecorder::queue(const std::string& line) {
  // The 0 fills the place of the time that a script line starts with. Parsing here makes a refused
  // line throw in the caller, before anything is queued.
  InputScript parsed = InputScript::parse("0 " + line, "recorded input");
  pending_.push_back({parsed.entries().front().action, line, nullptr});
}

void InputRecorder::queueAction(std::function<std::string(Engine&)> action) {
  pending_.push_back({nullptr, {}, std::move(action)});
}

InputRecorder::~InputRecorder() {
  if (fd_ >= 0) ::close(fd_);
}

void InputRecorder::record(const std::string& line) {
  // A queued action returns an empty line when it did nothing worth replaying.
  if (line.empty()) return;
  // The line is kept in memory whether or not a file is open. After the first failed write the
  // file gets no more lines, but script() still has them all.
  lines_.push_back(timeWord(engine_.time().realtime) + " " + line);
  // Straight to the file, unbuffered: a killed process loses nothing written.
  if (fd_ >= 0 && writeError_.empty() && !writeAll(fd_, lines_.back() + "\n"))
    writeError_ = std::strerror(errno);
}

bool InputRecorder::writeAsItGoes(const std::filesystem::path& file, const std::string& header,
                                  std::string& error) {
  // Calling this again closes the earlier file and clears its error.
  if (fd_ >= 0) ::close(fd_);
  writeError_.clear();
  fd_ = openOutputStream(file, error);
  if (fd_ < 0) return false;
  std::string text = headerComments(header);
  // Lines recorded before the file was opened go in first, so the file holds the session from its
  // start.
  for (auto& l : lines_) text += l + "\n";
  if (writeAll(fd_, text)) return true;
  // The message is built before the close, which could overwrite errno.
  error = "cannot write " + file.string() + ": " + std::strerror(errno);
  ::close(fd_);
  fd_ = -1;
  return false;
}

bool InputRecorder::finishFile(std::string& error) {
  if (fd_ < 0) return true;
  if (writeError_.empty() && !writeAll(fd_, timeWord(engine_.time().realtime) + " quit\n"))
    writeError_ = std::strerror(errno);
  // An interrupted close is not counted as a failure, and an earlier write error is kept over one
  // from the close.
  if (::close(fd_) != 0 && errno != EINTR && writeError_.empty())
    writeError_ = std::strerror(errno);
  fd_ = -1;
  error = writeError_;
  return error.empty();
}

void InputRecorder::note(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "quit") return;  // the recording ends with its own
  std::string line = verb;
  for (auto& a : args) line += " " + scriptWord(a);
  record(line);
}

void InputRecorder::beforeUpdate() {
  // The queue is taken out before the loop, so an action that queues more input neither disturbs
  // the loop nor runs in this frame; its input waits for the next one.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& p : pending) {
    if (p.decided) {
      record(p.decided(engine_));
      continue;
    }
    // Recorded before it is applied, so a line whose action throws is still in the script.
    record(p.line);
    try {
      p.action(engine_);
    } catch (const std::exception& e) {
      engine_.log().warning("recorded input: " + p.line + ": " + e.what());
    }
  }
}

nlohmann::json InputRecorder::state() const {
  return {{"lines", lines_.size()}};
}

std::string InputRecorder::script(const std::string& header) const {
  std::string text = headerComments(header);
  for (auto& l : lines_) text += l + "\n";
  text += timeWord(engine_.time().realtime) + " quit\n";
  return text;
}

// ---- verbs of recorded input ---------------------------------------------------

namespace {

using Args = std::vector<std::string>;

// Reads n floats starting at args[first]. The caller must have checked that there are that many
// arguments.
bool numbers(const Args& args, size_t first, float* out, size_t n, std::string& error) {
  for (size_t i = 0; i < n; ++i) {
    Value v;
    if (!parseArgText(ArgKind::Float, args[first + i], v, error)) return false;
    out[i] = std::get<float>(v);
  }
  return true;
}

// "screen W H": the canvas the fingers' points are in.
InputScript::Action makeScreen(const Args& args, std::string& error) {
  float size[2];
  if (args.size() != 2) {
    error = "takes W H";
    return {};
  }
  if (!numbers(args, 0, size, 2, error)) return {};
  if (size[0] <= 0 || size[1] <= 0) {
    error = "takes a positive width and height";
    return {};
  }
  const glm::vec2 canvas(size[0], size[1]);
  return [canvas](Engine& e) { e.system<PointerSystem>().setScreenSize(canvas); };
}

[[maybe_unused]] const bool kRecordedVerbs = [] {
  // Runs while the program's static objects are initialized, which makes the verb known without a
  // call from elsewhere.
  InputScript::registerCommand("screen", makeScreen, "W H  the canvas size of the window");
  return true;
}();

}  // namespace

std::string keysLine(const KeyAxes& keys) {
  std::string held;
  // Names are joined by commas in a fixed order: forward and run held together give "keys
  // forward,run", and no key gives "keys none".
  auto add = [&](bool on, const char* name) {
    if (on) held += (held.empty() ? "" : ",") + std::string(name);
  };
  add(keys.forward, "forward");
  add(keys.back, "back");
  add(keys.left, "left");
  add(keys.right, "right");
  add(keys.run, "run");
  return "keys " + (held.empty() ? std::string("none") : held);
}

std::string fingerLine(const char* what, int64_t finger, glm::vec2 point) {
  char text[96];
  // Nine significant digits are enough to bring any float back to the same value when the line is
  // read.
  std::snprintf(text, sizeof text, "finger %s %lld %.9g %.9g", what, static_cast<long long>(finger),
                point.x, point.y);
  return text;
}

}  // namespace engine
