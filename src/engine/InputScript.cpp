/*
 * Runs timed text commands against the engine, to drive and check a run without a player. Each
 * line holds a time, a verb and arguments; parsing hands the arguments to the verb's registered
 * factory, which checks them and returns an action to run later. The system sorts the entries by
 * time and, before each update, runs those that have come due on the realtime clock. A bad line
 * stops parsing with its line number, while a failure during the run costs just that line, unless
 * it is a failed expectation, which ends the run. The core verbs are registered at the end by a
 * static initializer.
 */
#include "engine/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/AtomicFile.h"
#include "engine/Binding.h"
#include "engine/Charconv.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/Reflection.h"
#include "engine/SceneEvent.h"
#include "engine/StateDump.h"
#include "engine/input/InputRecorder.h"

namespace engine {

namespace {

// A function-local static, built on the first call, so static initializers can register verbs
// whatever order they run in.
std::map<std::string, InputScript::Factory>& registry() {
  static std::map<std::string, InputScript::Factory> commands;
  return commands;
}

std::map<std::string, std::string>& usages() {
  static std::map<std::string, std::string> texts;
  return texts;
}

// Slack for real time summed from fixed steps (60 × 1/60 falls short of 1).
constexpr double kDueEpsilon = 1e-9;

// The whole word must be a finite number of 0 or more: "1.5" passes, while "1.5s", "-1" and an
// empty word are refused. out is written on success alone.
bool parseTime(const std::string& word, double& out) {
  double v = 0;
  auto [end, ec] = fromChars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v) ||
      v < 0)
    return false;
  out = v;
  return true;
}

// Quotes are not put back, so the result is for reading and cannot be split into the same words
// again.
std::string joined(const std::vector<std::string>& words) {
  std::string s;
  for (auto& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

// Registering a verb again replaces its factory. An empty usage leaves an earlier usage text in
// place.
void InputScript::registerCommand(std::string verb, Factory factory, std::string usage) {
  // Goes first because the next statement moves verb away.
  if (!usage.empty()) usages()[verb] = std::move(usage);
  registry()[std::move(verb)] = std::move(factory);
}

std::string InputScript::usageOf(const std::string& verb) {
  auto it = usages().find(verb);
  return it == usages().end() ? std::string() : it->second;
}

bool InputScript::hasCommand(const std::string& verb) {
  return registry().count(verb) > 0;
}

// Sorted by verb, as the map keeps them; the error for an unknown verb lists them in this order.
std::vector<std::string> InputScript::commands() {
  std::vector<std::string> out;
  for (auto& [verb, f] : registry()) out.push_back(verb);
  return out;
}

// Splits on spaces and tabs, with quotes joining to whatever touches them: `1 log "a b"c # note`
// gives `1`, `log` and `a bc`. On an unterminated quote it returns false and words holds what was
// read up to there.
bool InputScript::splitWords(const std::string& line, std::vector<std::string>& words,
                             std::string& error) {
  words.clear();
  std::string word;
  // Kept apart from word being empty, so that "" still counts as a word, an empty one.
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
      // A # starts a comment only where a word could start; in `a#b` it is an ordinary character.
      break;
    } else if (ch == '"') {
      inWord = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i];
        // Inside quotes a backslash escapes just a quote or another backslash. Before any other
        // character it stays as written, and outside quotes it has no special meaning.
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

// Throws InputScriptError at the first bad line, so a script is either parsed whole or not at all.
// Arguments are checked by the factories here, before the run begins.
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
    // Blank and comment lines count too, so the numbers in messages match the file as an editor
    // shows it.
    if (++number > kMaxLines) refuse("more than " + std::to_string(kMaxLines) + " lines");
    // A UTF-8 byte order mark would otherwise stick to the first time and make it unreadable as a
    // number.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // getline cuts at the newline alone, so a file with CRLF endings leaves a carriage return on
    // the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error;
    if (!splitWords(line, words, error)) refuse(error);
    // splitWords leaves no words for a blank line or one that holds just a comment.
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
    // A factory may refuse in two ways, by returning an empty action with a reason or by throwing.
    // Both end in the same refusal with file and line.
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

// A file that cannot be read is reported with the same exception type as a bad line, so callers
// handle one kind of failure.
InputScript InputScript::load(const std::filesystem::path& file) {
  std::string text, error;
  // Read with the cap, so that an endless device file is refused too.
  if (!readWholeFile(file, text, error, kMaxBytes))
    throw InputScriptError(file.string() + ": " + error);
  return parse(text, file.string());
}

// ---- the system -------------------------------------------------------------

// The texts that `expect log` lines wait for, and which of them a log line
// has held. Lines may come from service threads.
struct InputScriptSystem::LogWatch {
  // Guards seen, which the log sink writes and setScript and logSeen use.
  std::mutex mutex;
  // Keyed by the awaited text, so several `expect log` lines for the same text share one flag.
  std::map<std::string, bool> seen;
};

// Starts a script from its beginning. It may be called again: counters, failure and seen texts are
// reset, and the script's times count from this call.
void InputScriptSystem::setScript(InputScript script) {
  script_ = std::move(script);
  // Lines by time, file order among equal times: each frame takes the due
  // ones from the front, so a long recording costs its lines once, not once
  // a frame.
  const auto& all = script_.entries();
  byTime_.resize(all.size());
  for (size_t i = 0; i < all.size(); ++i) byTime_[i] = i;
  // With times 2, 1, 1 the order becomes 1, 2, 0; the stable sort keeps the two equal times in
  // file order.
  std::stable_sort(byTime_.begin(), byTime_.end(),
                   [&](size_t a, size_t b) { return all[a].time < all[b].time; });
  nextDue_ = 0;
  applied_ = 0;
  quit_ = false;
  failure_.clear();
  startRealtime_ = engine_.time().realtime;
  // The sink is added once and reused by later scripts. Adding one for each script would scan
  // every log line several times.
  bool firstWatch = !watch_;
  if (firstWatch) watch_ = std::make_shared<LogWatch>();
  {
    // The texts must be known before the run, since a log line is tested as it arrives and is not
    // stored. The condition below has to match the one makeExpect uses for its log form, or
    // logSeen would find no entry.
    std::lock_guard lock(watch_->mutex);
    watch_->seen.clear();
    for (auto& e : script_.entries())
      if (e.verb == "expect" && e.args.size() == 2 && e.args[0] == "log")
        watch_->seen[e.args[1]] = false;
  }
  if (firstWatch)
    engine_.log().addSink([watch = watch_](LogLevel, const std::string& line) {
      std::lock_guard lock(watch->mutex);
      // One log line may satisfy several texts. A flag once set stays set until the next
      // setScript.
      for (auto& [text, seen] : watch->seen)
        if (!seen && line.find(text) != std::string::npos) seen = true;
    });
}

// False as well for a text that no line of the current script waits for, because such a text is
// not tracked.
bool InputScriptSystem::logSeen(const std::string& text) const {
  if (!watch_) return false;
  std::lock_guard lock(watch_->mutex);
  auto it = watch_->seen.find(text);
  return it != watch_->seen.end() && it->second;
}

// Picks the due entries by time, then runs them by their place in the file. Actions may throw:
// ExpectationFailed records the failure and quits, and other exceptions become a warning.
void InputScriptSystem::beforeUpdate() {
  if (quit_ || finished()) return;
  const double elapsed = engine_.time().realtime - startRealtime_;
  const auto& entries = script_.entries();
  // The lines due by now, applied in file order as they stand in the script.
  const size_t from = nextDue_;
  // nextDue_ moves past the whole batch before any action runs, so no entry is taken twice, even
  // one that throws.
  while (nextDue_ < byTime_.size() && entries[byTime_[nextDue_]].time <= elapsed + kDueEpsilon)
    ++nextDue_;
  due_.assign(byTime_.begin() + static_cast<std::ptrdiff_t>(from),
              byTime_.begin() + static_cast<std::ptrdiff_t>(nextDue_));
  // With a line at 0.02 followed by one at 0.01, a frame that covers both runs the 0.02 line
  // first, as written. If the frame boundary falls between them, the 0.01 line runs in the earlier
  // frame.
  std::sort(due_.begin(), due_.end());
  for (const size_t i : due_) {
    // An action may have asked to quit or failed an expectation; the rest of the batch is then
    // dropped.
    if (quit_) break;
    // Counts attempts, so a line that goes on to fail is included.
    ++applied_;
    // Noted before the action runs, so a line that throws is still recorded.
    if (auto* recorder = engine_.findSystem<InputRecorder>())
      recorder->note(entries[i].verb, entries[i].args);
    try {
      entries[i].action(engine_);
    } catch (const ExpectationFailed& e) {
      // Kept for state() as well as the log, in the file:line form that parse errors use.
      failure_ = script_.file() + ":" + std::to_string(entries[i].line) + ": " + e.what();
      engine_.log().error("expect failed: " + failure_);
      quit_ = true;
    } catch (const std::exception& e) {
      engine_.log().warning("input: line " + std::to_string(entries[i].line) + ": " + e.what());
    }
  }
}

// failure is null rather than an empty string while nothing has failed.
nlohmann::json InputScriptSystem::state() const {
  return {{"file", script_.file()},
          {"lines", script_.entries().size()},
          {"applied", applied_},
          {"quit", quit_},
          {"failure", failure_.empty() ? nlohmann::json(nullptr) : nlohmann::json(failure_)}};
}

// ---- core verbs -------------------------------------------------------------

namespace {

using Args = std::vector<std::string>;
using Action = InputScript::Action;

// Gives up on the current line: beforeUpdate catches the exception, logs a warning and goes on. As
// it does not return, callers may use a pointer right after testing it.
[[noreturn]] void miss(const std::string& message) {
  throw std::runtime_error(message);
}

// The argument kinds that `op` may take on targets written as `path`, as far
// as the registered types tell before the run; empty when nothing can take it.
std::set<ArgKind> possibleKinds(const std::string& path, const std::string& op,
                                std::string& error) {
  std::set<ArgKind> kinds;
  auto colon = path.rfind(':');
  // The text after the last colon counts as a type only if it is registered. Otherwise the path
  // names an object, and the operations of all types are considered.
  const TypeInfo* type =
      colon == std::string::npos ? nullptr : TypeRegistry::instance().find(path.substr(colon + 1));
  if (type) {
    // SetEnabled is accepted on any component type without being listed in its ops, as SetActive
    // is below for objects.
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

// Declared ahead because makeCall passes on calls with two or more operation arguments.
Action makeCallMany(const Args& args, std::string& error);

// Checks a call twice. At parse time the line is refused if no registered type could take it; at
// run time the target is looked up and the argument is converted for the operation really bound.
Action makeCall(const Args& args, std::string& error) {
  if (args.size() < 2) {
    error = "takes PATH OP [ARG...]";
    return {};
  }
  if (args.size() > 3) return makeCallMany(args, error);
  const std::string path = args[0], op = args[1];
  const bool hasArg = args.size() == 3;
  const std::string argText = hasArg ? args[2] : std::string();
  const auto kinds = possibleKinds(path, op, error);
  if (kinds.empty()) return {};
  // Refuse an argument that no candidate operation could take.
  std::string why;
  bool fits = false;
  // One fitting kind is enough, since the path may turn out to name any of the candidate types. If
  // none fits, the reason from the last kind tried is reported.
  for (ArgKind k : kinds) {
    if (!hasArg) {
      fits |= k == ArgKind::None;
      if (k != ArgKind::None) why = "operation " + op + " takes " + argKindName(k) + " argument";
      continue;
    }
    Value probe;
    // An object argument is a path, which can be looked up only during the run, so any text passes
    // here.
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
  // Captures copies, since args belongs to the parsed entry. The target is looked up each time the
  // line runs and need not exist when the script is parsed.
  return [path, op, hasArg, argText](Engine& engine) {
    std::string err;
    Object* target = findByPath(engine, path, err);
    if (!target) miss("call: " + err);
    // The written argument picks among same-named operations, as in scene files.
    ArgKind authored = ArgKind::None;
    // The kinds are tried in a fixed order, so a text that reads both as an Int and as a Float
    // counts as an Int. What reads as none of the three is Text.
    if (hasArg) {
      Value probe;
      std::string ignored;
      authored = parseArgText(ArgKind::Bool, argText, probe, ignored)    ? ArgKind::Bool
                 : parseArgText(ArgKind::Int, argText, probe, ignored)   ? ArgKind::Int
                 : parseArgText(ArgKind::Float, argText, probe, ignored) ? ArgKind::Float
                                                                         : ArgKind::Text;
    }
    BoundOp bound;
    if (!bindOperation(*target, op, bound, err, authored)) miss("call: " + err);
    Value arg;
    // Tested again against the bound operation: the parse-time check passed if any candidate
    // fitted, and this one may take another kind.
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

// The operations named `op` of `arity` arguments that targets written as
// `path` may offer (a ":Type" suffix narrows them to that type's).
std::vector<const OpInfo*> opsOfArity(const std::string& path, const std::string& op,
                                      size_t arity) {
  std::vector<const OpInfo*> out;
  auto colon = path.rfind(':');
  const TypeInfo* type =
      colon == std::string::npos ? nullptr : TypeRegistry::instance().find(path.substr(colon + 1));
  // If the suffix is not a registered type, type is null and every type is searched.
  for (const TypeInfo* t : TypeRegistry::instance().all())
    if (!type || t == type)
      for (auto& o : t->ops)
        if (o.name == op && o.args.size() == arity) out.push_back(&o);
  return out;
}

// Expects as many texts as o has arguments, which opsOfArity ensures. Object arguments pass
// unchecked, and the argument number in the message counts from 1.
bool argsFit(const OpInfo& o, const Args& texts, std::string& why) {
  for (size_t i = 0; i < texts.size(); ++i) {
    Value probe;
    if (o.args[i] != ArgKind::Object && !parseArgText(o.args[i], texts[i], probe, why)) {
      why = "operation " + o.name + ", argument " + std::to_string(i + 1) + ": " + why;
      return false;
    }
  }
  return true;
}

// `call PATH OP A B ...`: operations of several arguments, which scene
// events cannot wire.
Action makeCallMany(const Args& args, std::string& error) {
  const std::string path = args[0], op = args[1];
  // What follows the path and the operation; makeCall comes here only with at least two of these.
  const Args texts(args.begin() + 2, args.end());
  const auto candidates = opsOfArity(path, op, texts.size());
  if (candidates.empty()) {
    error = "no operation " + op + " takes " + std::to_string(texts.size()) + " arguments";
    return {};
  }
  bool fits = false;
  // The |= does not short-circuit, so each candidate is tried and error may hold a complaint from
  // one that did not fit.
  for (const OpInfo* o : candidates) fits |= argsFit(*o, texts, error);
  if (!fits) return {};
  // Another candidate fitted, so a complaint left by the loop must not reach the caller.
  error.clear();
  return [path, op, texts](Engine& engine) {
    std::string err;
    Object* target = findByPath(engine, path, err);
    if (!target) miss("call: " + err);
    // Null when the path names a scene object; its components are then searched for the operation.
    Component* component = dynamic_cast<Component*>(target);
    const OpInfo* info = nullptr;
    // Takes the first operation with the right name and argument count. Argument kinds play no
    // part in the choice; they are checked during conversion below.
    auto pick = [&](Component& c) {
      for (auto& o : c.type().ops)
        if (o.name == op && o.args.size() == texts.size()) return &o;
      // The cast gives both returns the same type, which the lambda's deduced return type needs.
      return static_cast<const OpInfo*>(nullptr);
    };
    if (component) {
      info = pick(*component);
    } else if (auto* so = dynamic_cast<SceneObject*>(target)) {
      // The first live component that offers the operation gets the call; later ones are not
      // called.
      for (auto& c : so->components())
        if (c->alive() && (info = pick(*c))) {
          component = c.get();
          break;
        }
    }
    if (!info)
      miss("call: \"" + path + "\" has no operation " + op + " of " + std::to_string(texts.size()) +
           " arguments");
    // All arguments are converted before the call, so one bad argument means the operation does
    // not run at all.
    std::vector<Value> values(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      if (info->args[i] == ArgKind::Object) {
        Object* o = findByPath(engine, texts[i], err);
        if (!o) miss("call: argument " + std::to_string(i + 1) + ": " + err);
        values[i] = Ref<Object>(o);
      } else if (!parseArgText(info->args[i], texts[i], values[i], err)) {
        miss("call: operation " + op + ", argument " + std::to_string(i + 1) + ": " + err);
      }
    }
    engine.guard(component, ("input call " + op).c_str(),
                 [&] { info->invokeAll(*component, values); });
  };
}

// ---- set and expect -----------------------------------------------------------

// A value written in a script: JSON when it reads as JSON (3, true, [1, 2, 3],
// null, "text"), else the word itself as a text. JSON that only a limit
// refuses (1e400, nesting past the data files' depth) is refused, not taken
// for a text.
bool scriptValue(const std::string& word, FlatJson& value, std::string& error) {
  // splitWords has already removed the outer quotes, so `"3"` in a script arrives as 3 and reads
  // as a number. To give the text 3, write `"\"3\""`, which arrives with its inner quotes. A list
  // with spaces, such as `"[1, 2, 3]"`, needs quotes to stay one word.
  JsonReadOptions options;
  options.comments = false;
  JsonError why;
  if (readFlatJson(word, value, why, options)) return true;
  switch (why.kind) {
    case JsonError::Kind::NumberOutOfRange:
    case JsonError::Kind::TooDeep:
      // Without the place: a script's value is one word.
      error = "value: " + why.message.substr(why.located ? why.message.find(": ") + 2 : 0);
      return false;
    default:
      // Any other JSON error means that the word was not meant as JSON: hello becomes the text
      // "hello".
      value = FlatJson::text(word);
      return true;
  }
}

// Reads one field as scene data would, outside a scene file. References are
// looked up among the loaded scenes (or not at all, before the run).
class ScriptFieldReader final : public FieldReader {
 public:
  // A null engine means checking before the run: references are then skipped and the rest of the
  // value is still read.
  explicit ScriptFieldReader(Engine* engine) : engine_(engine) {}
  // Errors are collected here instead of thrown, so the caller must look at this after each read.
  // An empty list means the value was accepted.
  std::vector<std::string> problems;

  void error(const std::string& message) override {
    problems.push_back(place() + (place().empty() ? "" : ": ") + message);
  }
  void resolve(const std::string& path, const std::type_info*,
               std::function<void(Object*)> done) override {
    if (!engine_) return;  // checked when the line runs
    std::string why;
    Object* o = findByPath(*engine_, path, why);
    // A failed lookup is reported, and done still runs, with null.
    if (!o) error(why);
    done(o);
  }
  RefSite site() const override { return {}; }
  void push(const std::string& part) override { parts_.push_back(part); }
  void pop() override { parts_.pop_back(); }
  void bindEvent(SceneEvent&, JsonValue) override {
    error("a scene event is wired in scene files, not set by a script");
  }

 private:
  std::string place() const {
    // Builds the place of an error inside a nested value: the parts points, [2] and x give
    // points[2].x, with no dot before an index.
    std::string s;
    for (auto& p : parts_) s += (s.empty() || p.front() == '[' ? "" : ".") + p;
    return s;
  }
  Engine* engine_;
  std::vector<std::string> parts_;
};

// "PATH:Type" of a registered type, and its field; refuses run-time state
// unless `stateToo`.
const FieldInfo* fieldOf(const std::string& path, const std::string& field, bool stateToo,
                         const TypeInfo*& type, std::string& error) {
  auto colon = path.rfind(':');
  // Set even when the function fails, so that a caller can tell a path without a registered type
  // (null) from a field that was refused.
  type =
      colon == std::string::npos ? nullptr : TypeRegistry::instance().find(path.substr(colon + 1));
  if (!type) {
    error = "takes PATH:Type FIELD VALUE (a component path, with its type)";
    return nullptr;
  }
  const FieldInfo* f = type->findField(field);
  if (!f) {
    error = type->name + " has no field " + field;
    return nullptr;
  }
  if (f->state && !stateToo) {
    error = type->name + "." + field + ": " + kStateFieldRefusal;
    return nullptr;
  }
  return f;
}

// Refuses a wrong field or value while parsing. References in the value are checked later, by
// setComponentField, when the line runs.
Action makeSet(const Args& args, std::string& error) {
  if (args.size() != 3) {
    error = "takes PATH:Type FIELD VALUE";
    return {};
  }
  const TypeInfo* type = nullptr;
  const FieldInfo* f = fieldOf(args[0], args[1], false, type, error);
  if (!f) return {};
  // Shared by the copies of the action; read each time the line runs.
  auto value = std::make_shared<FlatJson>();
  if (!scriptValue(args[2], *value, error)) return {};
  // The value goes through the field's own reading now, on a fresh
  // component, so that a bad line is refused before the run.
  {
    auto probe = type->create();
    ScriptFieldReader reader(nullptr);
    f->read(probe.get(), value->root(), reader);
    if (!reader.problems.empty()) {
      error = type->name + "." + f->name + ": " + reader.problems.front();
      return {};
    }
  }
  // The action keeps names and finds the component and its field again on each run, so it holds no
  // pointer to an object that may be gone by then.
  const std::string path = args[0];
  const std::string typeName = type->name;
  const std::string fieldName = f->name;
  return [path, typeName, fieldName, value](Engine& engine) {
    std::string err;
    auto* c = dynamic_cast<Component*>(findByPath(engine, path, err));
    if (!c) miss("set: " + (err.empty() ? "\"" + path + "\" is not a component" : err));
    if (!setComponentField(engine, *c, *c->type().findField(fieldName), value->root(), err))
      miss("set: " + err);
  };
}

// Numbers match to 1/10000 (the state dump's rounding), the rest exactly.
bool sameValue(const Json& expected, const Json& actual) {
  if (expected.is_number() && actual.is_number()) {
    const double a = expected.get<double>(), b = actual.get<double>();
    // The margin grows with the expected value: for 2000 it is 0.2, and for anything of size 1 or
    // less it is 0.0001.
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a));
  }
  if (expected.is_array() && actual.is_array()) {
    if (expected.size() != actual.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
      if (!sameValue(expected[i], actual[i])) return false;
    return true;
  }
  if (expected.is_object() && actual.is_object()) {
    // With equal sizes, finding every expected key in actual also shows that actual has no extra
    // ones.
    if (expected.size() != actual.size()) return false;
    for (auto& [k, v] : expected.items())
      if (!actual.contains(k) || !sameValue(v, actual[k])) return false;
    return true;
  }
  // Also reached when the kinds differ, such as a number against a text, which then do not match.
  return expected == actual;
}

// The fields that `expect` can read from the object itself, through dumpObject, instead of from a
// component.
bool isObjectKey(const std::string& key) {
  static const std::set<std::string> keys = {
      "name",          "path",     "tag",           "activeSelf", "activeInHierarchy",
      "localPosition", "position", "localRotation", "rotation",   "localScale"};
  return keys.count(key) > 0;
}

// Has three forms: a text in the log, a field of the object itself, and a field of a component.
// Which one applies is settled at parse time, and failures during the run throw ExpectationFailed,
// so they end the run instead of being passed over.
Action makeExpect(const Args& args, std::string& error) {
  // setScript collects the awaited texts with this same test; the two must stay alike.
  if (args.size() == 2 && args[0] == "log") {
    const std::string text = args[1];
    return [text](Engine& engine) {
      if (!engine.system<InputScriptSystem>().logSeen(text))
        throw ExpectationFailed("log: expected a line holding \"" + text + "\", none so far");
    };
  }
  if (args.size() != 3) {
    error = "takes PATH[:Type] FIELD VALUE, or log \"TEXT\"";
    return {};
  }
  const std::string path = args[0], field = args[1];
  FlatJson written;
  if (!scriptValue(args[2], written, error)) return {};
  // Compared with the state dump, which is a tree.
  const Json expected = written.root().toJson();
  // A registered type after the colon wins: with the field name, a plain path reads the object's
  // own name, while PATH:Type reads a field called name on that component.
  const bool onObject = !isObjectKey(field) ? false : [&] {
    auto colon = path.rfind(':');
    return colon == std::string::npos || !TypeRegistry::instance().find(path.substr(colon + 1));
  }();
  if (!onObject) {
    const TypeInfo* type = nullptr;
    // Passes true, so run-time state can be compared here although `set` refuses to write it.
    if (!fieldOf(path, field, true, type, error)) {
      // A null type means the path named no component, so the message is replaced by one that
      // offers both forms. Otherwise the reason from fieldOf stands.
      if (!type)
        error = "takes PATH:Type FIELD VALUE, or PATH " + field + " VALUE for the object's own";
      return {};
    }
  }
  return [path, field, expected, onObject](Engine& engine) {
    std::string err;
    Object* target = findByPath(engine, path, err);
    // A missing target fails the expectation, unlike in the other verbs, where it is just a
    // warning.
    if (!target) throw ExpectationFailed(path + ": " + err);
    Json actual;
    if (onObject) {
      SceneObject* o = asSceneObject(target);
      actual = dumpObject(*o)[field];
    } else {
      auto* c = dynamic_cast<Component*>(target);
      if (!c) throw ExpectationFailed(path + " is not a component");
      actual = c->type().findField(field)->write(c);
    }
    if (!sameValue(expected, actual))
      throw ExpectationFailed(path + " " + field + ": expected " + expected.dump() + ", got " +
                              actual.dump());
  };
}

// The three numbers are parsed up front, so a bad one refuses the script; the object is looked up
// when the line runs.
Action makePut(const Args& args, std::string& error) {
  if (args.size() != 4) {
    error = "takes PATH X Y Z";
    return {};
  }
  glm::vec3 p;
  for (int i = 0; i < 3; ++i) {
    Value v;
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

// 0 is allowed and pauses the game. Script times are measured on the realtime clock, so a later
// line can set the scale again.
Action makeTimescale(const Args& args, std::string& error) {
  Value v;
  if (args.size() != 1) {
    error = "takes one scale, a number of 0 or more";
    return {};
  }
  if (!parseArgText(ArgKind::Float, args[0], v, error)) return {};
  const float scale = std::get<float>(v);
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
  // Words are joined by single spaces, so runs of blanks survive only inside quotes.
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

// The initializer exists for its side effect of filling the registry; the value itself is not
// read, hence maybe_unused.
[[maybe_unused]] const bool kCoreVerbs = [] {
  InputScript::registerCommand(
      "call", makeCall,
      "PATH OP [ARG...]  calls an operation (as a scene event would; several arguments too)");
  InputScript::registerCommand("set", makeSet,
                               "PATH:Type FIELD VALUE  sets a field, checked as scene data is");
  InputScript::registerCommand("expect", makeExpect,
                               "PATH[:Type] FIELD VALUE | log \"TEXT\"  stops the run with exit 1 "
                               "when the state (or the log so far) differs");
  InputScript::registerCommand("put", makePut, "PATH X Y Z  sets an object's world position");
  InputScript::registerCommand("timescale", makeTimescale, "S  sets the time scale (0 pauses)");
  InputScript::registerCommand("log", makeLog, "TEXT...  writes a marker line to the log");
  InputScript::registerCommand("quit", makeQuit, "  ends the run after this frame");
  return true;
}();

}  // namespace

// Gives code outside this file access to scriptValue, which is local to it.
bool readScriptValue(const std::string& word, FlatJson& value, std::string& error) {
  return scriptValue(word, value, error);
}

// Reads the value twice: first into a throwaway component with references resolved, then into the
// real one. If the first read reports a problem, the function returns false with the first message
// and the component is untouched.
bool setComponentField(Engine& engine, Component& component, const FieldInfo& field,
                       JsonValue value, std::string& error) {
  const std::string typeName = component.typeName();
  if (field.state) {
    error = typeName + "." + field.name + ": " + kStateFieldRefusal;
    return false;
  }
  // References are resolved on a fresh component first: a value that does
  // not resolve changes nothing.
  auto probe = component.type().create();
  ScriptFieldReader check(&engine);
  field.read(probe.get(), value, check);
  if (!check.problems.empty()) {
    error = typeName + "." + field.name + ": " + check.problems.front();
    return false;
  }
  // Its problems are not looked at, because the same value has just passed the same reading on the
  // probe.
  ScriptFieldReader reader(&engine);
  field.read(&component, value, reader);
  // The reader's own site() is empty, so the place of the value is supplied here as object path,
  // type and field name.
  field.bindSite(&component, {component.object().path(), typeName, field.name});
  return true;
}

}  // namespace engine
