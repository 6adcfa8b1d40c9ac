/*
 * Reads what a script's "#" lines promise, runs `orv run` on that script and compares the two.
 * parse and load build the Walkthrough; play stores fresh settings and hands over to replay, which
 * gathers log lines, events and stored values into a Played; firstProblem judges that record
 * without reading the data folder again. The data folder carries the state from one run to the
 * next, so replay must read the unlocked level before the run and the selected one after it. winOf
 * and loadChain find the scripts for tests that play several levels.
 */
#include "walkthroughs/Walkthrough.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "direct/Walkthrough.h"
#include "engine/services/AnalyticsFile.h"
#include "support/OrvProcess.h"

namespace walkthroughs {

namespace fs = std::filesystem;

namespace {

// Levels count from 0, so the last is 9, and winning it as the newest level means 10 are unlocked.
constexpr int kLevelCount = 10;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // getline leaves the carriage return of a CRLF ending on the line, where it would spoil
    // comparisons with the text.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The outcome event within kDecidingFrames frames after the first line that
// holds the deciding text. Headless runs step 1/60 s a frame, so the event's
// real time gives its frame.
std::optional<std::string> decidingProblem(const Walkthrough& w, const Played& p) {
  // Call this only once the outcome event is known to have been sent, as firstProblem does;
  // otherwise the message would give a frame made from the time -1.
  if (w.decidedBy.empty()) return std::nullopt;
  size_t line = 0;
  while (line < p.out.size() && p.out[line].find(w.decidedBy) == std::string::npos) ++line;
  if (line == p.out.size()) return "the deciding line " + quoted(w.decidedBy) + " was not logged";
  // outFrames runs parallel to out; -1 marks a line that had no frame stamp, and fails the check
  // below.
  const long decided = line < p.outFrames.size() ? p.outFrames[line] : -1;
  const auto event = std::find(p.events.begin(), p.events.end(), w.outcomeEvent());
  const size_t i = static_cast<size_t>(event - p.events.begin());
  const double time = i < p.eventTimes.size() ? p.eventTimes[i] : -1.0;
  // An event at 2.05 s is frame 123; rounding, not cutting off, keeps a time stored slightly low
  // from landing on frame 122.
  const long frame = std::lround(time * 60.0);
  // With the deciding line at frame 121, frames 121 to 123 pass. An event before the line fails
  // too, since the line cannot have decided it.
  if (decided < 0 || time < 0 || frame < decided || frame > decided + kDecidingFrames) {
    std::ostringstream what;
    what << quoted(w.outcomeEvent()) << " came at frame " << frame << ", not within "
         << kDecidingFrames << " frames after the deciding line " << quoted(w.decidedBy)
         << " (frame " << decided << ")";
    return what.str();
  }
  return std::nullopt;
}

}  // namespace

std::string Walkthrough::outcomeEvent() const {
  return (complete ? "Level_completed_mode_1_" : "Level_failed_mode_1_") + std::to_string(level);
}

std::string Walkthrough::otherOutcomeEvent() const {
  return (complete ? "Level_failed_mode_1_" : "Level_completed_mode_1_") + std::to_string(level);
}

// Looks at "#" lines anywhere in the script, not just at the top, and passes over those with no
// known key, so ordinary comments may stand among them. A key given with no value throws.
Walkthrough parse(const std::string& text, const std::string& label) {
  Walkthrough w;
  bool header = false;
  const auto lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    if (line.empty() || line[0] != '#') continue;
    const std::string body = trim(line.substr(1));
    const std::string where = label + ":" + std::to_string(i + 1);
    // The rest of the line when it starts with the key, nothing when it does not. The keys include
    // their colon, so "expect:" does not match an "expect-event:" line and the order of the
    // branches below is free.
    auto after = [&](const char* key) -> std::optional<std::string> {
      const std::string k = key;
      if (body.rfind(k, 0) != 0) return std::nullopt;
      const std::string rest = trim(body.substr(k.size()));
      if (rest.empty()) throw WalkthroughError(where + ": " + k + " with nothing after it");
      return rest;
    };
    if (auto keys = after("walkthrough:")) {
      if (header) throw WalkthroughError(where + ": a second \"# walkthrough:\" line");
      direct::readHeaderKeys(
          *keys, where, w, [&](const std::string& key, const std::string& value) {
            // False says that the key is not one the tests add, which leaves it to readHeaderKeys.
            if (key != "skipped") return false;
            if (value != "fail" && value != "pause")
              throw WalkthroughError(where + ": bad skipped \"" + value + "\" (fail or pause)");
            w.skipped = value;
            return true;
          });
      header = true;
    } else if (auto d = after("decided-by:")) {
      if (!w.decidedBy.empty()) throw WalkthroughError(where + ": a second \"# decided-by:\" line");
      w.decidedBy = *d;
    } else if (auto e = after("expect-event:")) {
      w.expectEvents.push_back(*e);
    } else if (auto x = after("expect:")) {
      w.expects.push_back(*x);
    }
  }
  if (!header)
    throw WalkthroughError(label +
                           ": no \"# walkthrough: level=N seconds=S outcome=complete|fail\" line");
  return w;
}

Walkthrough load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw WalkthroughError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  Walkthrough w = parse(ss.str(), file.filename().string());
  // parse sees only text and a label; without this path replay would have no script to give to
  // --input.
  w.file = file;
  // The name says the level and the outcome too: they must agree.
  static const std::regex name(R"(level(\d+)_[A-Za-z0-9-]+_(win|lose)\.txt)");
  std::smatch m;
  const std::string base = file.filename().string();
  // level3_rush_win.txt must say level=3 and outcome=complete. A name of another shape is not
  // compared with the header.
  if (std::regex_match(base, m, name)) {
    if (std::stoi(m[1]) != w.level)
      throw WalkthroughError(base + ": the name says level " + m[1].str() + ", the header " +
                             std::to_string(w.level));
    if ((m[2] == "win") != w.complete)
      throw WalkthroughError(base + ": a _" + m[2].str() +
                             " script must have outcome=" + (m[2] == "win" ? "complete" : "fail"));
  }
  return w;
}

std::vector<fs::path> discover(const fs::path& inputDir) {
  return direct::walkthroughsIn(inputDir);
}

std::vector<std::string> analyticsEvents(const fs::path& dataDir, std::vector<double>* times) {
  std::vector<std::string> out;
  for (const std::string& line : engine::readAnalyticsLines(dataDir / "analytics.jsonl")) {
    // The false turns off exceptions: a line that is not valid JSON comes back as a discarded
    // value, which is no object and is skipped.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) continue;
    out.push_back(j["event"].get<std::string>());
    // One time is pushed for each event kept, -1 where it has none, so that both lists share their
    // indices.
    if (times)
      times->push_back(j.contains("time") && j["time"].is_number() ? j["time"].get<double>()
                                                                   : -1.0);
  }
  return out;
}

std::optional<int> storedInt(const fs::path& dataDir, const std::string& key) {
  std::ifstream in(dataDir / "settings.json");
  // A missing file, broken JSON, an absent key and a value that is not an integer all end as
  // nothing stored.
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
  return j[key].get<int>();
}

// GoogleTest accepts only letters, digits and underscores in these names, and wants them unique:
// scripts that differ only in punctuation would clash.
std::string caseName(const fs::path& script) {
  std::string name = script.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

Played play(const Walkthrough& w, const fs::path& dataDir, const std::vector<std::string>& extra,
            const fs::path& scenesDir) {
  fs::create_directories(dataDir);
  // Replaces the whole file, so settings from an earlier run are gone. The stream is a temporary,
  // closed at the end of this statement, before replay reads the file. Unlocking level + 1 makes
  // the played level the newest, which decides the next level firstProblem expects.
  std::ofstream(dataDir / "settings.json")
      << nlohmann::json{{"SelectedLevel", w.level}, {"UnlockedLevels", w.level + 1}}.dump();
  return replay(w, dataDir, extra, scenesDir);
}

Played replay(const Walkthrough& w, const fs::path& dataDir, const std::vector<std::string>& extra,
              const fs::path& scenesDir) {
  // Must be read before the run, as a win can raise it.
  const auto unlocked = storedInt(dataDir, "UnlockedLevels");
  std::ostringstream seconds;
  seconds << w.seconds;
  // Stamped with the frame: the deciding line is judged by it.
  std::vector<std::string> args = {
      "run",
      "--scene",
      w.scene,
      "--scenes",
      scenesDir.empty() ? std::string(ORV_SOURCE_DATA_DIR "/scenes") : scenesDir.string(),
      "--data-dir",
      dataDir.string(),
      "--seconds",
      seconds.str(),
      "--input",
      w.file.string(),
      "--draw-budget",
      "--log-times"};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = testing_support::runOrv(args);
  Played p;
  p.unlockedBefore = unlocked;
  p.code = r.code;
  // "[frame time] text": the frame is kept beside the text.
  static const std::regex stamp(R"(^\[(\d+) -?[0-9.]+s\] )");
  // "[123 2.05s] hello" becomes "hello" with frame 123. A line without a stamp keeps its text and
  // gets -1, so there is one frame for each line.
  auto unstamped = [](std::vector<std::string> lines, std::vector<long>* frames) {
    for (auto& l : lines) {
      std::smatch m;
      long frame = -1;
      if (std::regex_search(l, m, stamp)) {
        // The match points into l, so the number has to be taken before l is overwritten.
        frame = std::stol(m[1]);
        l = m.suffix();
      }
      if (frames) frames->push_back(frame);
    }
    return lines;
  };
  p.out = unstamped(splitLines(r.out), &p.outFrames);
  p.err = unstamped(splitLines(r.err), nullptr);
  p.events = analyticsEvents(dataDir, &p.eventTimes);
  p.selectedLevel = storedInt(dataDir, "SelectedLevel");
  return p;
}

// The order matters: a crash or logged error is reported before the missing events it may have
// caused, and the deciding line is judged only after the outcome event was found.
std::optional<std::string> firstProblem(const Walkthrough& w, const Played& p) {
  if (p.code != 0) return "orv run exited with " + std::to_string(p.code);
  // Both prefixes are looked for at the very start of the line, which works because replay took
  // the stamps off. Other warnings do not fail a run.
  for (const auto& l : p.err)
    if (l.rfind("error: ", 0) == 0 || l.rfind("warning: input:", 0) == 0)
      return "the run logged " + quoted(l);
  for (const auto& l : p.out)
    if (l.find(": ignored (") != std::string::npos) return "a press did nothing: " + quoted(l);

  const auto has = [&](const std::string& event) {
    return std::find(p.events.begin(), p.events.end(), event) != p.events.end();
  };
  if (!has(w.outcomeEvent()))
    return "no analytics event " + quoted(w.outcomeEvent()) +
           (p.events.empty() ? std::string(" (no events at all)")
                             : " (last event: " + quoted(p.events.back()) + ")");
  const auto count = [&](const std::string& event) {
    return std::count(p.events.begin(), p.events.end(), event);
  };
  if (w.skipped == "fail") {
    // Lost, then skipped from the fail panel: each end once, in that order.
    const auto lost = std::find(p.events.begin(), p.events.end(), w.otherOutcomeEvent());
    // The second search starts at the fail event: fail then complete passes, complete then fail
    // does not.
    if (lost == p.events.end() || count(w.otherOutcomeEvent()) != 1 ||
        count(w.outcomeEvent()) != 1 ||
        std::find(lost, p.events.end(), w.outcomeEvent()) == p.events.end())
      return "a skip from the fail panel must send " + quoted(w.otherOutcomeEvent()) +
             " once and then " + quoted(w.outcomeEvent()) + " once";
  } else if (has(w.otherOutcomeEvent())) {
    return "the run also sent " + quoted(w.otherOutcomeEvent());
  } else if (!w.skipped.empty() && count(w.outcomeEvent()) != 1) {
    return "a skipped level must end once; " + quoted(w.outcomeEvent()) + " was sent " +
           std::to_string(count(w.outcomeEvent())) + " times";
  }
  if (auto problem = decidingProblem(w, p)) return problem;

  size_t at = 0;
  for (size_t i = 0; i < w.expects.size(); ++i) {
    while (at < p.out.size() && p.out[at].find(w.expects[i]) == std::string::npos) ++at;
    if (at == p.out.size())
      return "expect " + std::to_string(i + 1) + " " + quoted(w.expects[i]) + " not logged" +
             (i ? " after expect " + std::to_string(i) + " " + quoted(w.expects[i - 1]) : "");
    // Steps past the matched line, so one line cannot meet two expectations and a text expected
    // twice must be logged twice.
    ++at;
  }
  // Events are matched by their whole name, log lines above by a part of them.
  at = 0;
  for (size_t i = 0; i < w.expectEvents.size(); ++i) {
    while (at < p.events.size() && p.events[at] != w.expectEvents[i]) ++at;
    if (at == p.events.size())
      return "expect-event " + std::to_string(i + 1) + " " + quoted(w.expectEvents[i]) +
             " not sent" + (i ? " after " + quoted(w.expectEvents[i - 1]) : "");
    ++at;
  }

  if (w.complete) {
    // Every win ends on the complete panel's "Next level": it opens and
    // stores the next level when the finished one was the newest, and draws
    // one at random once all ten are open.
    const int unlocked = p.unlockedBefore.value_or(0);
    // play stores 10 unlocked for level 9, so its win already counts as random, and the log is
    // searched instead of the stored level.
    const bool random = unlocked >= kLevelCount;
    // Level 3 with 4 unlocked must store 4; level 1 replayed with 4 unlocked must leave 1
    // selected.
    const int next = w.level + 1 == unlocked ? w.level + 1 : w.level;
    const bool moved = random
                           ? std::any_of(p.out.begin(), p.out.end(),
                                         [](const std::string& l) {
                                           return l.find("PlayingRandomLevel") != std::string::npos;
                                         })
                           : p.selectedLevel == next;
    if (!moved)
      return "the run did not end with a press of HUD/CompletePanel/NextLevel (" +
             std::string(random ? "no random level played"
                                : "level " + std::to_string(next) + " is not stored") +
             ")";
  }
  return std::nullopt;
}

std::optional<fs::path> winOf(const fs::path& inputDir, int level) {
  for (const auto& p : discover(inputDir)) {
    const std::string base = p.filename().string();
    // The underscore after the number keeps level 1 from matching level10_ names. Only scripts
    // that pass this are loaded, so a bad header elsewhere does not throw here.
    if (base.rfind("level" + std::to_string(level) + "_", 0) != 0 || !base.ends_with("_win.txt"))
      continue;
    // A level played through, in the gameplay scene: not one skipped by an
    // ad or started from the splash.
    const Walkthrough w = load(p);
    if (w.scene == "Gameplay" && w.skipped.empty()) return p;
  }
  return std::nullopt;
}

std::vector<ChainStep> loadChain(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw WalkthroughError(file.string() + ": cannot be read");
  std::vector<ChainStep> steps;
  // Counts blank and comment lines too, so that errors give the line as an editor shows it.
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string verb, a, b, c, extra;
    // Missing words stay empty and a fifth lands in extra, which is how the branches below tell
    // too few from too many.
    words >> verb >> a >> b >> c >> extra;
    const std::string where = file.filename().string() + ":" + std::to_string(n);
    ChainStep step;
    step.line = n;
    if (verb == "scene" && !c.empty() && extra.empty()) {
      step.scene = a;
      try {
        // stod and stoi throw invalid_argument for text and out_of_range for huge numbers; both
        // are logic_errors.
        step.seconds = std::stod(b);
      } catch (const std::logic_error&) {
        throw WalkthroughError(where + ": bad seconds \"" + b + "\"");
      }
      // The script's path is taken relative to the chain file's folder, not to the working
      // directory.
      step.script = file.parent_path() / c;
    } else if (verb == "level" && !a.empty() && b.empty()) {
      // "stored" leaves step.level unset, since the level is known only once the earlier steps
      // have run.
      if (a != "stored") {
        try {
          step.level = std::stoi(a);
        } catch (const std::logic_error&) {
          throw WalkthroughError(where + ": bad level \"" + a + "\"");
        }
      }
    } else {
      throw WalkthroughError(where +
                             ": expected \"scene NAME SECONDS SCRIPT\" or \"level N|stored\"");
    }
    steps.push_back(step);
  }
  return steps;
}

}  // namespace walkthroughs
