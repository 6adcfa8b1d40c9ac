/*
 * Turns a timed text script into actions and applies them while the engine runs. A line holds a
 * time, a verb and its arguments; parse() splits it, looks the verb up in a shared registry and
 * has the verb's factory build an action, so a bad line is refused before the run starts.
 * InputScriptSystem then holds the script and, on each beforeUpdate(), applies the lines that have
 * come due and are not done yet. The core verbs at the end enter the registry during static
 * initialisation, so parsing must come after that.
 */
#include "platform/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Binding.h"
#include "platform/Engine.h"
#include "platform/Reflection.h"

namespace engine {

namespace {

// The map lives inside the function so that it exists on first use, even when a static initialiser
// such as kCoreVerbs registers a verb before other globals are set up. Being ordered, it also
// gives commands() its verbs sorted.
std::map<std::string, InputScript::Factory>& registry() {
  static std::map<std::string, InputScript::Factory> commands;
  return commands;
}

// Slack for real time summed from fixed steps (60 × 1/60 falls short of 1).
constexpr double kDueEpsilon = 1e-9;

// Takes the word only when the whole of it is a number: "1.5" passes, "1.5s" stops short of the
// end and fails. from_chars can also read "inf" and "nan", hence the finite check. `out` is left
// alone on failure.
bool parseTime(const std::string& word, double& out) {
  double v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) ||
      v < 0)
    return false;
  out = v;
  return true;
}

std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (auto& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

// Registering a verb again replaces its factory; scripts parsed earlier keep the actions they
// already hold.
void InputScript::registerCommand(std::string verb, Factory factory) {
  registry()[std::move(verb)] = std::move(factory);
}

bool InputScript::hasCommand(const std::string& verb) {
  return registry().count(verb) > 0;
}

std::vector<std::string> InputScript::commands() {
  std::vector<std::string> out;
  for (auto& [verb, f] : registry()) out.push_back(verb);
  return out;
}

// Splits at spaces and tabs, with quotes holding a word together: `1 put "Big Door" 0 0 0 # open`
// gives six words, the third being `Big Door`. Returns false only for a quote left open, and
// `words` then holds just the words finished before it.
bool InputScript::splitWords(const std::string& line, std::vector<std::string>& words,
                             std::string& error) {
  words.clear();
  std::string word;
  // Kept apart from word.empty() so that `""` still counts as a word, an empty one.
  bool inWord = false;
  size_t i = 0;
  while (i < line.size()) {
    const char ch = line[i];
    if (ch == ' ' || ch == '\t') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
    } else if (ch == '#' && !inWord) {
      // Only a '#' at the start of a word opens a comment; in `a#b` it is an ordinary character.
      break;
    } else if (ch == '"') {
      // A quote may open in the middle of a word and the word goes on after it closes, so `a"b
      // c"d` is the single word `ab cd`.
      inWord = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i];
        // A backslash escapes only a quote or another backslash; before anything else it stays in
        // the text as written.
        if (q == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else if (q == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += q;
          ++i;
        }
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
    } else {
      inWord = true;
      word += ch;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return true;
}

// Stops at the first bad line by throwing InputScriptError with "label:line: message". Blank and
// comment lines make no entry but still count, so line numbers match the text.
InputScript InputScript::parse(const std::string& text, const std::string& fileLabel) {
  InputScript script;
  script.file_ = fileLabel;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto refuse = [&](const std::string& message) {
    throw InputScriptError(fileLabel + ":" + std::to_string(number) + ": " + message);
  };
  std::vector<std::string> words;
  while (std::getline(in, line)) {
    ++number;
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first time and make
    // it unreadable.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // getline removes only the '\n', so text with Windows line ends would leave a '\r' on the last
    // word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error;
    if (!splitWords(line, words, error)) refuse(error);
    if (words.empty()) continue;
    Entry entry;
    entry.line = number;
    if (!parseTime(words[0], entry.time))
      refuse("bad time \"" + words[0] + "\" (expected seconds, a number of 0 or more)");
    if (words.size() < 2) refuse("missing verb after the time");
    entry.verb = words[1];
    entry.args.assign(words.begin() + 2, words.end());
    auto it = registry().find(entry.verb);
    if (it == registry().end())
      refuse("unknown verb \"" + entry.verb + "\" (known: " + joined(commands()) + ")");
    // A factory may refuse by returning an empty action or by throwing; both end in the same
    // refusal with the line's place.
    try {
      entry.action = it->second(entry.args, error);
    } catch (const std::exception& e) {
      entry.action = nullptr;
      error = e.what();
    }
    if (!entry.action) refuse(entry.verb + ": " + (error.empty() ? "refused" : error));
    script.entries_.push_back(std::move(entry));
  }
  return script;
}

// An empty file is no error and gives a script without entries.
InputScript InputScript::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  // On some platforms a directory opens as a stream without failing, so it is ruled out
  // explicitly.
  if (!in || std::filesystem::is_directory(file, ec))
    throw InputScriptError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw InputScriptError(file.string() + ": cannot be read");
  return parse(ss.str(), file.string());
}

// ---- the system -------------------------------------------------------------

void InputScriptSystem::setScript(InputScript script) {
  // Replaces any running script and starts its clock: entry times count from this call, not from
  // the start of the engine.
  script_ = std::move(script);
  done_.assign(script_.entries().size(), false);
  applied_ = 0;
  quit_ = false;
  startRealtime_ = engine_.time().realtime;
}

void InputScriptSystem::beforeUpdate() {
  if (quit_ || finished()) return;
  const double elapsed = engine_.time().realtime - startRealtime_;
  const auto& entries = script_.entries();
  // Scans all entries because times need not ascend in the text. Lines due in the same pass run in
  // text order: with 2 written above 1 and 3 seconds elapsed, the line for 2 runs first.
  for (size_t i = 0; i < entries.size() && !quit_; ++i) {
    if (done_[i] || entries[i].time > elapsed + kDueEpsilon) continue;
    // Marked before the action runs, so a line that throws is logged once and not tried again in
    // the next update. It still counts as applied.
    done_[i] = true;
    ++applied_;
    try {
      entries[i].action(engine_);
    } catch (const std::exception& e) {
      engine_.log().warning("input: line " + std::to_string(entries[i].line) + ": " + e.what());
    }
  }
}

nlohmann::json InputScriptSystem::state() const {
  return {{"file", script_.file()},
          {"lines", script_.entries().size()},
          {"applied", applied_},
          {"quit", quit_}};
}

// ---- core verbs -------------------------------------------------------------

namespace {

using Args = std::vector<std::string>;
using Action = InputScript::Action;

// Fails an action at run time; beforeUpdate() catches the exception and logs it as a warning with
// the line number.
[[noreturn]] void miss(const std::string& message) {
  throw std::runtime_error(message);
}

// The argument kinds that `op` may take on targets written as `path`, as far
// as the registered types tell before the run; empty when nothing can take it.
std::set<ArgKind> possibleKinds(const std::string& path, const std::string& op,
                                std::string& error) {
  std::set<ArgKind> kinds;
  auto colon = path.rfind(':');
  const TypeInfo* type =
      colon == std::string::npos ? nullptr : TypeRegistry::instance().find(path.substr(colon + 1));
  if (type) {
    // SetEnabled is accepted on any component type without being among its registered operations,
    // as SetActive is for objects further down.
    if (op == "SetEnabled")
      kinds.insert(ArgKind::Bool);
    else
      for (auto& o : type->ops)
        if (o.name == op) kinds.insert(o.arg);
    if (kinds.empty()) error = type->name + " has no operation " + op;
    return kinds;
  }
  if (op == "SetActive") kinds.insert(ArgKind::Bool);
  for (const TypeInfo* t : TypeRegistry::instance().all())
    for (auto& o : t->ops)
      if (o.name == op) kinds.insert(o.arg);
  if (kinds.empty()) error = "no component type has an operation " + op;
  return kinds;
}

// Checks in two stages. While parsing, only what the registered types tell can be refused; the
// target, the final choice of operation and any object argument are looked up when the line runs,
// because the scene is known only then.
Action makeCall(const Args& args, std::string& error) {
  if (args.size() < 2 || args.size() > 3) {
    error = "takes PATH OP [ARG]";
    return {};
  }
  const std::string path = args[0], op = args[1];
  const bool hasArg = args.size() == 3;
  const std::string argText = hasArg ? args[2] : std::string();
  const auto kinds = possibleKinds(path, op, error);
  if (kinds.empty()) return {};
  // Refuse an argument that no candidate operation could take.
  std::string why;
  bool fits = false;
  for (ArgKind k : kinds) {
    if (!hasArg) {
      fits |= k == ArgKind::None;
      if (k != ArgKind::None) why = "operation " + op + " takes " + argKindName(k) + " argument";
      continue;
    }
    Value probe;
    // An object argument passes here whatever its text, since its path can be looked up only in
    // the running scene.
    if (k == ArgKind::Object || (k != ArgKind::None && parseArgText(k, argText, probe, why)))
      fits = true;
    else if (k == ArgKind::None)
      why = "operation " + op + " takes no argument";
    else
      why = "operation " + op + ": " + why;
  }
  if (!fits) {
    error = why;
    return {};
  }
  return [path, op, hasArg, argText](Engine& engine) {
    std::string err;
    Object* target = findByPath(engine, path, err);
    if (!target) miss("call: " + err);
    // The written argument picks among same-named operations, as in scene files.
    ArgKind authored = ArgKind::None;
    if (hasArg) {
      Value probe;
      std::string ignored;
      // Tried from the narrowest kind to the widest: a whole number would also read as a float, so
      // Int has to come before Float, and Text takes what is left.
      authored = parseArgText(ArgKind::Bool, argText, probe, ignored)    ? ArgKind::Bool
                 : parseArgText(ArgKind::Int, argText, probe, ignored)   ? ArgKind::Int
                 : parseArgText(ArgKind::Float, argText, probe, ignored) ? ArgKind::Float
                                                                         : ArgKind::Text;
    }
    BoundOp bound;
    if (!bindOperation(*target, op, bound, err, authored)) miss("call: " + err);
    Value arg;
    if (bound.arg == ArgKind::None) {
      if (hasArg) miss("call: operation " + op + " takes no argument");
    } else if (!hasArg) {
      miss(std::string("call: operation ") + op + " takes " + argKindName(bound.arg) + " argument");
    } else if (bound.arg == ArgKind::Object) {
      Object* o = findByPath(engine, argText, err);
      if (!o) miss("call: argument: " + err);
      arg = Ref<Object>(o);
    } else if (!parseArgText(bound.arg, argText, arg, err)) {
      miss("call: operation " + op + ": " + err);
    }
    // The call itself is guarded like one bound call of a scene event.
    engine.guard(bound.component, ("input call " + op).c_str(),
                 [&] { bound.invoke(*bound.target, arg); });
  };
}

Action makePut(const Args& args, std::string& error) {
  if (args.size() != 4) {
    error = "takes PATH X Y Z";
    return {};
  }
  glm::vec3 p;
  for (int i = 0; i < 3; ++i) {
    Value v;
    // args[0] is the path, so the coordinates are args[1] to args[3]. All three are read during
    // parsing, and one bad number refuses the line.
    if (!parseArgText(ArgKind::Float, args[static_cast<size_t>(i) + 1], v, error)) return {};
    p[i] = std::get<float>(v);
  }
  const std::string path = args[0];
  return [path, p](Engine& engine) {
    std::string err;
    SceneObject* o = asSceneObject(findByPath(engine, path, err));
    if (!o) miss("put: " + err);
    o->setPosition(p);
  };
}

Action makeTimescale(const Args& args, std::string& error) {
  Value v;
  if (args.size() != 1) {
    error = "takes one scale, a number of 0 or more";
    return {};
  }
  if (!parseArgText(ArgKind::Float, args[0], v, error)) return {};
  const float scale = std::get<float>(v);
  // Zero is allowed; only scales below it are refused.
  if (scale < 0) {
    error = "the scale cannot be negative";
    return {};
  }
  return [scale](Engine& engine) { engine.setTimeScale(scale); };
}

Action makeLog(const Args& args, std::string& error) {
  if (args.empty()) {
    error = "takes the text to log";
    return {};
  }
  // The words are joined again with single spaces, so `log a   b` logs "a b"; wider gaps survive
  // only inside quotes.
  const std::string text = joined(args);
  return [text](Engine& engine) { engine.log().info(text); };
}

Action makeQuit(const Args& args, std::string& error) {
  if (!args.empty()) {
    error = "takes no arguments";
    return {};
  }
  return [](Engine& engine) { engine.system<InputScriptSystem>().requestQuit(); };
}

// The variable exists for its initialiser, which registers the core verbs before any script is
// parsed.
[[maybe_unused]] const bool kCoreVerbs = [] {
  InputScript::registerCommand("call", makeCall);
  InputScript::registerCommand("put", makePut);
  InputScript::registerCommand("timescale", makeTimescale);
  InputScript::registerCommand("log", makeLog);
  InputScript::registerCommand("quit", makeQuit);
  return true;
}();

}  // namespace

}  // namespace engine
