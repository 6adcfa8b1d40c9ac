// Files that are not what the game expects where it reads and writes: links,
// FIFOs, devices, a disk that takes part of a line. Nothing may hang, follow a
// link out of the data folder, or replace what it was not asked to replace.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/services/AnalyticsFile.h"
#include "support/TestEngine.h"

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

// A hang (a blocking open of a FIFO) ends the test binary instead of the
// whole suite's time.
struct HangGuard {
  HangGuard() { ::alarm(20); }
  ~HangGuard() { ::alarm(0); }
};

enum class Kind { Link, Fifo };

// Puts a link to a private file of another folder, or a FIFO, at `file`.
// The private file holds `secret`.
fs::path plant(Kind kind, const fs::path& file, const fs::path& elsewhere,
               const std::string& secret) {
  const fs::path target = elsewhere / "private.txt";
  std::ofstream(target) << secret;
  ::chmod(target.c_str(), 0600);
  if (kind == Kind::Link)
    fs::create_symlink(target, file);
  else
    EXPECT_EQ(::mkfifo(file.c_str(), 0644), 0);
  return target;
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::vector<fs::path> keptAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos)
      out.push_back(e.path());
  return out;
}

// A settings.json that links elsewhere, or is a FIFO: the store names the
// file and starts from defaults at once, copies nothing aside, and a save
// leaves the link, its target and the FIFO as they were.
TEST(DataFolderFiles, SettingsAtALinkOrAFifoAreRefusedAndLeftAsTheyAre) {
  struct Case {
    const char* name;
    Kind kind;
    std::string secret;
    const char* why;
  };
  for (const Case& c : {Case{"LinkToJson", Kind::Link, R"({"UnlockedLevels": 10})",
                             "is a symbolic link, not followed"},
                        Case{"LinkToPrivateText", Kind::Link, "password=hunter2\n",
                             "is a symbolic link, not followed"},
                        Case{"Fifo", Kind::Fifo, "", "is not a regular file"}}) {
    SCOPED_TRACE(c.name);
    TempDir data, elsewhere;
    const fs::path file = data.path() / "settings.json";
    const fs::path target = plant(c.kind, file, elsewhere.path(), c.secret);
    engine::Log log;
    log.setConsole(false);
    log.startCapture();
    HangGuard guard;
    engine::Settings s(file, log);
    EXPECT_EQ(log.count("settings: " + file.string() + " " + c.why), 1u)
        << ::testing::PrintToString(log.captured());
    EXPECT_FALSE(s.has("UnlockedLevels"));
    EXPECT_TRUE(keptAside(data.path()).empty());
    s.set("SelectedLevel", 3);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(s.saveFailed());
    EXPECT_EQ(log.count("settings: could not write " + file.string()), 1u);
    EXPECT_EQ(readFile(target), c.secret);
    EXPECT_EQ(modeOf(file) & S_IFMT, c.kind == Kind::Link ? S_IFLNK : S_IFIFO);
  }
}

// A copy kept aside is as private as the file it copies.
TEST(DataFolderFiles, ACopyKeptAsideKeepsTheOriginalsPermissions) {
  for (mode_t mode : {0600, 0640, 0644}) {
    SCOPED_TRACE(mode);
    TempDir data;
    const fs::path file = data.path() / "settings.json";
    for (const char* text : {"not json", R"({"Good": 1, "Bad": 1.5})"}) {
      SCOPED_TRACE(text);
      std::ofstream(file) << text;
      ::chmod(file.c_str(), mode);
      engine::Log log;
      log.setConsole(false);
      engine::Settings s(file, log);
      const auto kept = keptAside(data.path());
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(modeOf(kept[0]) & 07777, mode);
      fs::remove(kept[0]);
    }
  }
}

// analytics.jsonl: a link is not followed, and every event is a whole line
// or nothing, whatever an earlier crash or a full disk left.
TEST(DataFolderFiles, AnalyticsNeverFollowsALinkAndWritesWholeLines) {
  {
    TempDir data, elsewhere;
    const fs::path file = data.path() / "analytics.jsonl";
    const fs::path target = plant(Kind::Link, file, elsewhere.path(), "mine\n");
    TestEngine e({}, data.path());
    engine::FileAnalytics sdk(*e, file);
    sdk.logEvent("Level_completed_mode_1_0");
    EXPECT_EQ(readFile(target), "mine\n");
    EXPECT_TRUE(e.logged("analytics: cannot append to " + file.string() +
                         ": it is a symbolic link, not followed"));
  }
  struct Case {
    const char* name;
    std::string before;
    long room;  // bytes the disk takes before it is full; 0: all it needs
    std::vector<std::string> events;
  };
  const std::string a = R"({"event":"a","time":1})";
  for (const Case& c :
       {Case{"AfterATornLastLine", a + "\n{\"event\":\"b", 0, {"a", "new"}},
        Case{"OnAFullDisk", a + "\n", 9, {"a"}}, Case{"Whole", a + "\n", 0, {"a", "new"}}}) {
    SCOPED_TRACE(c.name);
    TempDir data;
    const fs::path file = data.path() / "analytics.jsonl";
    std::ofstream(file, std::ios::binary) << c.before;
    // The disk fills up in a child: the limit on file size stands for it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.room > 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = static_cast<rlim_t>(c.before.size() + static_cast<size_t>(c.room));
        const struct rlimit r = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
      }
      TestEngine e({}, data.path());
      engine::FileAnalytics sdk(*e, file);
      sdk.logEvent("new");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::vector<std::string> events;
    for (const std::string& line : engine::readAnalyticsLines(file))
      events.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
    EXPECT_EQ(events, c.events);
    const std::string after = readFile(file);
    EXPECT_TRUE(after.ends_with("\n")) << after;
    if (c.room > 0) {
      EXPECT_EQ(after, c.before) << "a part of a line stayed";
    }
  }
}

// What the user names on the command line (a state dump, a screenshot) is
// written through a device or a FIFO with a reader and through a link; what
// cannot take a file is refused with an error. The data folder's writer
// replaces only a regular file.
TEST(CommandLineOutputs, DevicesFifosAndLinksAreWrittenThroughNeverReplaced) {
  TempDir dir;
  const std::string text = "{\"state\": 1}\n";
  const fs::path fifo = dir.path() / "fifo", deaf = dir.path() / "deaf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(deaf.c_str(), 0644), 0);
  const fs::path target = dir.path() / "real.json", link = dir.path() / "link.json";
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  const fs::path folder = dir.path() / "folder";
  fs::create_directories(folder);
  // A reader that never blocks the test.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  HangGuard guard;

  struct Case {
    fs::path file;
    bool output;      // written as the user named it
    const char* why;  // empty: written
  };
  for (const Case& c : {
           Case{"/dev/null", true, ""},
           Case{fifo, true, ""},
           Case{deaf, true, "a FIFO that no process reads"},
           Case{link, true, ""},
           Case{folder, true, "is a directory; only a regular file"},
           Case{"/dev/null", false, "is a character device, not a regular file"},
           Case{fifo, false, "is a FIFO, not a regular file"},
           Case{link, false, "is a symbolic link, not a regular file"},
       }) {
    SCOPED_TRACE(c.file.string() + (c.output ? " (named)" : " (data folder)"));
    const mode_t before = modeOf(c.file) & S_IFMT;
    std::string error;
    const bool ok = c.output ? engine::writeOutputFile(c.file, text, error)
                             : engine::writeFileAtomically(c.file, text, error);
    EXPECT_EQ(ok, std::string(c.why).empty()) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_EQ(modeOf(c.file) & S_IFMT, before) << "what stood there was replaced";
  }
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(std::string(got), text);
  ::close(reader);
  EXPECT_EQ(readFile(target), text) << "through the link";
}

// Callers act on why a read failed (a settings file too large is kept
// aside, an include too large is told against the whole scene's limit): the
// reason is given as a kind, beside the message people read.
TEST(FilesRead, EachRefusalSaysWhichItIs) {
  using Kind = engine::FileReadError::Kind;
  TempDir dir;
  const fs::path big = dir.path() / "big.json", fifo = dir.path() / "fifo",
                 link = dir.path() / "link", folder = dir.path() / "folder";
  std::ofstream(big) << std::string(100, 'x');
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(big, link);
  fs::create_directories(folder);
  struct Case {
    fs::path file;
    engine::Links links;
    Kind kind;
    std::string message;
  };
  for (const Case& c : {
           Case{big, engine::Links::Follow, Kind::TooLarge, "is larger than 99 bytes"},
           Case{fifo, engine::Links::Follow, Kind::NotRegular, "is not a regular file"},
           Case{link, engine::Links::Refuse, Kind::Link, "is a symbolic link, not followed"},
           Case{folder, engine::Links::Follow, Kind::Folder, "is a folder, not a file"},
           Case{dir.path() / "none", engine::Links::Follow, Kind::Unreadable,
                "cannot be read: No such file or directory"},
       }) {
    SCOPED_TRACE(c.message);
    std::string text;
    engine::FileReadError why;
    EXPECT_FALSE(engine::readWholeFile(c.file, text, why, 99, c.links));
    EXPECT_EQ(why.kind, c.kind);
    EXPECT_EQ(why.message, c.message);
    std::string message;
    EXPECT_FALSE(engine::readWholeFile(c.file, text, message, 99, c.links));
    EXPECT_EQ(message, c.message);
  }
  std::string text;
  engine::FileReadError why;
  EXPECT_TRUE(engine::readWholeFile(link, text, why, 100));
  EXPECT_EQ(text.size(), 100u);
}

// A FIFO where the game reads a file (an input script, a scene, a part it
// includes) is refused at once, not waited on.
TEST(FilesRead, AFifoWhereAFileIsExpectedIsRefusedAtOnce) {
  TempDir dir;
  fs::create_directories(dir.path() / "scenes" / "parts");
  const fs::path script = dir.path() / "input.txt";
  ASSERT_EQ(::mkfifo(script.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "scenes" / "Piped.json").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "scenes" / "parts" / "Piece.json").c_str(), 0644), 0);
  std::ofstream(dir.path() / "scenes" / "Whole.json")
      << R"({"objects": [{"include": "parts/Piece"}]})";
  HangGuard guard;

  std::string text, error;
  EXPECT_FALSE(engine::readWholeFile(script, text, error));
  EXPECT_EQ(error, "is not a regular file");
  try {
    engine::InputScript::load(script);
    ADD_FAILURE() << "a FIFO loaded as an input script";
  } catch (const engine::InputScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("is not a regular file"), std::string::npos) << e.what();
  }
  TestEngine e(dir.path() / "scenes");
  for (const char* scene : {"Piped", "Whole"}) {
    SCOPED_TRACE(scene);
    const size_t before = e.loggedCount("is not a regular file");
    EXPECT_FALSE(e->loadScene(scene, engine::LoadMode::Single));
    EXPECT_GT(e.loggedCount("is not a regular file"), before)
        << ::testing::PrintToString(e.lines());
  }
}

}  // namespace
