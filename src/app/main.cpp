/*
 * Turns the command line into one of six commands and its exit code. Each subcommand's options are
 * bound to local structs, the parser fills them, and checks the parser cannot express follow
 * inside the same try block, so a bad value ends in the same usage error as a misspelt option.
 * Only then are default folders filled in and the command's own function called. Where
 * ORV_WINDOW_PROGRAM is defined, a first argument of `play` skips all this and replaces the
 * process with the window program. Failed writes to standard output and stray exceptions are
 * turned into exit codes at the very end.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#ifdef ORV_WINDOW_PROGRAM
#include <unistd.h>
#endif

#include "app/Commands.h"
#include "engine/Charconv.h"
#include "engine/InputScript.h"
#include "engine/Settings.h"
#include "engine/services/BuildSettings.h"

namespace fs = std::filesystem;

namespace orv {

// The folder under the current directory wins over the source tree's, so the result depends on
// where the program is started. The error_code form makes an unreadable path count as absent
// instead of throwing.
fs::path defaultScenesDir() {
  std::error_code ec;
  if (fs::is_directory("data/scenes", ec)) return "data/scenes";
  return fs::path(ORV_SOURCE_DATA_DIR) / "scenes";
}

namespace {

// "T:FILE": seconds into the run, then where the PNG goes.
bool parseScreenshot(const std::string& text, Screenshot& out, std::string& error) {
  // Splits at the first colon, so the file name may hold more of them: "2.5:shots/a:b.png" gives
  // 2.5 and "shots/a:b.png". Without a colon the whole text lands in t, and the npos test below
  // rejects it.
  const size_t colon = text.find(':');
  const std::string t = text.substr(0, colon);
  // Decimal only: "0x10" or "1e3" would read as a time no one meant.
  const bool decimal = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(t.begin(), t.end(), '.') <= 1 && t != ".";
  // -1 stands in for text that is not decimal and fails the range check too. A digit string too
  // long for a double becomes infinity, which isfinite catches.
  const double seconds = decimal ? std::strtod(t.c_str(), nullptr) : -1;
  if (colon == std::string::npos || colon + 1 == text.size() || !decimal ||
      !std::isfinite(seconds) || seconds < 0 || seconds > 1e6) {
    error = "\"" + text + "\" is not T:FILE (T decimal seconds, 0 to 1000000, then a file name)";
    return false;
  }
  // Written only once everything has passed, so a rejected text leaves `out` as it was.
  out.time = seconds;
  out.file = text.substr(colon + 1);
  return true;
}

// Decimal digits only: "-1" would wrap round to the largest seed, "017" read
// as octal, and a number past the range saturate to the same seed as others.
uint64_t parseSeed(const std::string& text) {
  uint64_t seed = 0;
  // from_chars reads base 10 and reports overflow: "017" is 17, and 18446744073709551616 gives an
  // error instead of a clamped value. Comparing `end` catches text it stopped in the middle of,
  // such as "12x". The exception thrown is a CLI::ParseError, so run() reports it like any other
  // bad option.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      ec != std::errc() || end != text.data() + text.size())
    throw CLI::ValidationError("--seed", "must be decimal digits from 0 to " +
                                             std::to_string(UINT64_MAX) + ", got \"" + text + "\"");
  return seed;
}

// The verbs of input scripts, for `orv run --help`.
std::string inputVerbsHelp() {
  std::string text = "Input script lines: <seconds> <verb> <arguments...> (docs/input-script.md)\n";
  // Asks the input script code for its verbs and their usage, so the help needs no list of its own
  // to keep in step.
  for (const std::string& verb : engine::InputScript::commands()) {
    const std::string usage = engine::InputScript::usageOf(verb);
    text += "  " + verb + (usage.empty() ? "" : " " + usage) + "\n";
  }
  return text;
}

// The game starts where its build settings say, when it has them.
bool firstSceneOf(const RunOptions& options, std::string& scene, std::string& error) {
  // A missing file is not an error: it returns true and leaves `scene` alone, so the caller's
  // preset stands. False means the file is there but could not be used, with `error` telling why.
  const auto file = options.contentDir() / "build_settings.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  try {
    scene = engine::BuildSettings::fromFile(file).firstScene;
    return true;
  } catch (const engine::BuildSettingsError& e) {
    error = e.what();
    return false;
  }
}

// Options that `run` and `play` share.
void addRunOptions(CLI::App& cmd, RunOptions& o, bool sceneRequired) {
  // The options write straight into `o` during parsing, and the seed callback holds a reference to
  // it, so `o` must outlive the parse.
  auto* scene =
      cmd.add_option("--scene", o.scene, "Scene to start in (a name in the scenes folder)");
  if (sceneRequired) scene->required();
  cmd.add_option("--scenes", o.scenesDir,
                 "Scenes folder (default: ./data/scenes if present, else the source tree's)")
      ->check(CLI::ExistingDirectory);
  // Goes through parseSeed instead of binding the number directly, so that the stricter rules
  // there apply.
  cmd.add_option_function<std::string>(
      "--seed", [&o](const std::string& text) { o.seed = parseSeed(text); },
      "Seed of the random source (decimal, 0 to 18446744073709551615)");
  cmd.add_option("--data-dir", o.dataDir,
                 "Folder of the stored settings (default: the user's data folder)");
  cmd.add_option("--input", o.inputFile, "Input script of timed input")->check(CLI::ExistingFile);
  cmd.add_option("--state", o.stateFile, "Write the final state as JSON to this file");
  cmd.add_option("--display-hz", o.displayHz,
                 "Feed the loop the frame times of a display of N Hz (the game still steps "
                 "1/60 s at a time; the same run at any rate)")
      ->check(CLI::Range(1.0, 1000.0));
  cmd.add_flag("--display-jitter", o.displayJitter,
               "Make those frame times uneven, with stalls now and then (seeded by --seed)");
}

void finishRunOptions(RunOptions& o) {
  if (o.scenesDir.empty()) o.scenesDir = defaultScenesDir();
  // A trailing slash would put the content folder inside the scenes folder.
  o.scenesDir = o.scenesDir.lexically_normal();
  // "data/scenes/" has an empty filename, and its parent is "data/scenes". The root "/" has an
  // empty filename as well but no relative part, so it is left as it is.
  if (o.scenesDir.filename().empty() && o.scenesDir.has_relative_path())
    o.scenesDir = o.scenesDir.parent_path();
  if (o.dataDir.empty()) o.dataDir = engine::Settings::defaultDataDir();
}

// The longest run asked for by --seconds or --frames.
constexpr double kMaxFrames = 1e12;

int run(int argc, char** argv) {
  CLI::App app{
      "ORV: a third-person story game. Runs headless, in a window, or checks scene files."};
  // Exactly one subcommand must be given; the dispatch at the end of this function relies on it.
  app.require_subcommand(1);

  RunOptions runOptions;
  auto* run = app.add_subcommand("run", "Run a scene headless at a fixed step and print the log");
  addRunOptions(*run, runOptions, true);
  auto* seconds = run->add_option("--seconds", runOptions.seconds,
                                  "Length of the run in seconds of real time (default 10)");
  auto* frames = run->add_option("--frames", runOptions.frames, "Length of the run in frames");
  // Giving both lengths is a usage error, so neither has to take precedence over the other.
  seconds->excludes(frames);
  run->add_option("--dt", runOptions.dt, "Real seconds per step of the game (default 1/60)");
  run->add_flag("--log-times", runOptions.logTimes,
                "Start every log line with the frame number and the game time: [120 2.000s]");
  run->add_flag("--draw-budget", runOptions.drawBudget,
                "Twice a game second, plan the frame as a phone's screen (844x390) draws it and "
                "log an error when it takes over 100 draw calls or 300000 triangles");
  // Kept as text while parsing; split into time and file afterwards, where a bad entry can be
  // reported under its option's name.
  std::vector<std::string> statesAt;
  run->add_option("--state-at", statesAt,
                  "T:FILE writes the state as JSON once the run has played T seconds (repeatable)");
  run->footer(inputVerbsHelp());

  RunOptions playOptions;
  PlayOptions window;
  // The fallback scene: it holds unless --scene or the build settings name another.
  playOptions.scene = kFirstScene;
  auto* play = app.add_subcommand("play", "Play in a window");
  addRunOptions(*play, playOptions, false);
  play->add_option("--width", window.width, "Window width in pixels")
      ->check(CLI::Range(160, 16384));
  play->add_option("--height", window.height, "Window height in pixels")
      ->check(CLI::Range(120, 16384));
  play->add_option("--record", window.recordFile,
                   "Write what the player does (fingers, keys, ad answers) to FILE as an input "
                   "script; `orv run --input FILE` replays it");
  std::vector<std::string> shots;
  play->add_option("--screenshot", shots,
                   "T:FILE writes a PNG of the window after T seconds (repeatable); the window "
                   "closes after the last one");
  play->add_flag("--report-frames", window.reportFrames,
                 "Log frame times at the end (mean, 95th percentile, worst) and write FILE.json "
                 "next to each screenshot with what the frame showed");
  play->add_flag("--fast-forward", window.fastForward,
                 "With screenshots, draw only the last half second before each one (the game "
                 "steps every frame the same), so shots deep into a level come sooner");
  play->add_flag("--debug-overlay", window.debugOverlay,
                 "Start with the debug overlay shown (F3 toggles it)");
  // Text rather than a number, because `auto` is accepted besides a share.
  std::string renderScale;
  play->add_option("--render-scale", renderScale,
                   "Draw the world at this share of the window's pixels (0.25 to 1), or `auto` "
                   "to adapt it to late frames as the page does; the HUD stays at full "
                   "resolution");
  play->add_option("--steps-per-frame", window.stepsPerFrame,
                   "Play N fixed steps of 1/60 s per drawn frame, faster than real time (tests)")
      ->check(CLI::Range(1, 600));

  DirectOptions directOptions;
  auto* direct = app.add_subcommand(
      "direct",
      "Play walkthroughs headless and judge every beat's shot at 16:9, 19.5:9 and 4:3 "
      "(docs/levels.md, \"The director's pass\")");
  direct
      ->add_option("scripts", directOptions.scripts,
                   "Walkthrough scripts (default: every level<N>_*_win/lose.txt in data/input/)")
      ->check(CLI::ExistingFile);
  direct
      ->add_option("--scenes", directOptions.scenesDir,
                   "Scenes folder (default: ./data/scenes if present, else the source tree's)")
      ->check(CLI::ExistingDirectory);
  direct->add_option("--seed", directOptions.seed, "Seed of the random source");
  direct->add_option("--json", directOptions.jsonFile,
                     "Also write the findings as a JSON report to this file");

  std::vector<std::string> paths;
  auto* validate = app.add_subcommand("validate", "Check scene files without running them");
  validate->add_option("paths", paths, "Scene files or folders (default: the scenes folder)");
  bool unused = false;
  validate->add_flag("--unused", unused,
                     "Also list the game's component types that none of the scene files uses");

  bool typesJson = false;
  auto* types = app.add_subcommand(
      "types",
      "List the component types: fields (kind, required or state, default), operations, "
      "scene events");
  types->add_flag("--json", typesJson, "The same as JSON data");
  auto* schema = app.add_subcommand("schema", "Print a JSON Schema of scene files (for editors)");

  // Named here: the parser would only say that a command is missing.
  const std::string first = argc > 1 ? argv[1] : "";
  // A new subcommand must be added to this list too, or it is refused here before the parser sees
  // it. Arguments that start with a dash pass through, so that `orv --help` still works.
  if (!first.empty() && first[0] != '-' && first != "run" && first != "play" && first != "direct" &&
      first != "validate" && first != "types" && first != "schema") {
    std::fprintf(stderr,
                 "orv: unknown command \"%s\" (commands: run, play, direct, validate, types, "
                 "schema; see orv --help)\n",
                 argv[1]);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
    if (run->parsed()) {
      // The isfinite test is needed besides the comparison: NaN <= 0 is false, so NaN would slip
      // through. Checking dt first also keeps the division below from dividing by zero.
      if (!std::isfinite(runOptions.dt) || runOptions.dt <= 0)
        throw CLI::ValidationError("--dt", "must be a positive number of seconds");
      if (!std::isfinite(runOptions.seconds) || runOptions.seconds < 0)
        throw CLI::ValidationError("--seconds", "must be a number of seconds, 0 or more");
      // 10 seconds at a step of 1e-12 would be 1e13 frames, ten times the limit. A quotient too
      // large for a double becomes infinity and is refused as well.
      if (runOptions.seconds / runOptions.dt > kMaxFrames)
        throw CLI::ValidationError("--seconds", "asks for too many frames");
      if (runOptions.frames && double(*runOptions.frames) > kMaxFrames)
        throw CLI::ValidationError("--frames", "must be a whole number from 0 to 10^12");
    }
    if (run->parsed())
      for (const std::string& at : statesAt) {
        Screenshot s;
        std::string error;
        if (!parseScreenshot(at, s, error)) throw CLI::ValidationError("--state-at", error);
        runOptions.stateAt.push_back({s.time, s.file});
      }
    // Ascending time, with equal times left in the order typed: 5:b, 2:a, 5:c becomes 2:a, 5:b,
    // 5:c.
    std::stable_sort(runOptions.stateAt.begin(), runOptions.stateAt.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    if (play->parsed() && !renderScale.empty()) {
      double scale = 0;
      const auto [end, ec] =
          engine::fromChars(renderScale.data(), renderScale.data() + renderScale.size(), scale);
      // Zero means automatic and lies outside the accepted 0.25 to 1, so no typed number can be
      // mistaken for it. The test of `end` refuses trailing characters, as in "0.5x", and NaN
      // fails both range comparisons.
      if (renderScale == "auto")
        window.renderScale = 0;
      else if (ec == std::errc() && end == renderScale.data() + renderScale.size() &&
               scale >= 0.25 && scale <= 1)
        window.renderScale = scale;
      else
        throw CLI::ValidationError("--render-scale", "takes a number from 0.25 to 1, or auto");
    }
    if (play->parsed())
      for (const std::string& shot : shots) {
        Screenshot s;
        std::string error;
        if (!parseScreenshot(shot, s, error)) throw CLI::ValidationError("--screenshot", error);
        window.screenshots.push_back(s);
      }
  } catch (const CLI::ParseError& e) {
    // exit prints the message, or the help text when that was asked for. Help comes back as 0; the
    // parser's various error codes are all folded into kExitUsage.
    const int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }

  if (run->parsed()) {
    finishRunOptions(runOptions);
    return runHeadless(runOptions);
  }
  if (play->parsed()) {
    // Comes before firstSceneOf, which looks for the build settings in the content folder and so
    // needs the scenes folder filled in and without its trailing slash.
    finishRunOptions(playOptions);
    // Counts uses of the option instead of looking at the scene's value, since the preset makes
    // that non-empty either way. An explicit --scene thus wins over the build settings.
    if (play->get_option("--scene")->count() == 0) {
      std::string error;
      if (!firstSceneOf(playOptions, playOptions.scene, error)) {
        std::fprintf(stderr, "orv: %s\n", error.c_str());
        return kExitBadData;
      }
    }
    return runWindow(playOptions, window);
  }
  if (direct->parsed()) {
    if (directOptions.scenesDir.empty()) directOptions.scenesDir = defaultScenesDir();
    directOptions.scenesDir = directOptions.scenesDir.lexically_normal();
    return runDirect(directOptions);
  }
  if (types->parsed()) return runTypes(typesJson);
  if (schema->parsed()) return runSchema();
  // Only `validate` is left at this point. Without paths it checks the default scenes folder.
  if (paths.empty()) paths.push_back(defaultScenesDir().string());
  return runValidate(paths, unused);
}

}  // namespace
}  // namespace orv

#ifdef ORV_WINDOW_PROGRAM
namespace {

// `orv play` runs the window program that sits beside this one, with the same
// arguments and the same process id (so signals and exit codes are its own).
// Returns only when it cannot be started.
int handOverToWindow(char** argv) {
  std::error_code ec;
  // The link names the running executable itself, whatever argv[0] says. Where it cannot be read,
  // argv[0] made absolute takes its place.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv[0], ec);
  const fs::path program = self.parent_path() / ORV_WINDOW_PROGRAM;
  ::execv(program.c_str(), argv);
  // Reached only when execv failed, since on success it does not return; errno is still the one it
  // set.
  std::fprintf(stderr, "orv: cannot start the window program %s: %s\n", program.c_str(),
               std::strerror(errno));
  return orv::kExitUsage;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef ORV_WINDOW_PROGRAM
  // Decided before any parsing, so the options of `play` are checked by the window program and not
  // here.
  if (argc > 1 && std::strcmp(argv[1], "play") == 0) return handOverToWindow(argv);
#endif
  try {
    // Parse errors are dealt with inside run, so the handler below sees only what escapes from
    // setting up or running a command.
    const int code = orv::run(argc, argv);
    // Output that did not reach its file (a full disk, a closed pipe) fails
    // the command, whatever else went right.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      // The message goes to standard error, as standard output is the stream that failed.
      std::fprintf(stderr, "orv: standard output could not be written: %s\n", std::strerror(errno));
      // A command that had already failed keeps its own code; only a success is turned into
      // kExitBadData.
      return code == orv::kExitOk ? orv::kExitBadData : code;
    }
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orv: internal error: %s\n", e.what());
    return orv::kExitBadData;
  }
}
