// Every example in docs/ runs: each scene-file example (a ```json or ```jsonc
// block: a whole scene, or one object) passes `orv validate`, and each input
// script example (an untagged block whose comment gives its `orv run` line)
// plays to its end, its expectations met, with no error. Fragments that only show a
// shape are tagged ```text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::runOrv;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

const fs::path kDocs = fs::path(ORV_SOURCE_DATA_DIR) / ".." / "docs";

struct Example {
  std::string page;
  int line = 0;  // of the opening fence
  std::string tag;
  std::string text;
};

std::vector<Example> examples() {
  std::vector<Example> out;
  for (const auto& entry : fs::directory_iterator(kDocs)) {
    if (entry.path().extension() != ".md") continue;
    std::istringstream in(testing_support::readFile(entry.path()));
    std::string line;
    int number = 0;
    Example* open = nullptr;
    while (std::getline(in, line)) {
      ++number;
      if (line.rfind("```", 0) != 0) {
        if (open) open->text += line + "\n";
        continue;
      }
      if (open) {
        open = nullptr;
      } else {
        out.push_back({entry.path().filename().string(), number, line.substr(3), ""});
        open = &out.back();
      }
    }
  }
  return out;
}

std::string where(const Example& e) {
  return "docs/" + e.page + ":" + std::to_string(e.line);
}

TEST(DocsExamples, SceneExamplesValidate) {
  int checked = 0;
  for (const auto& e : examples()) {
    if (e.tag != "json" && e.tag != "jsonc") continue;
    SCOPED_TRACE(where(e));
    TempDir dir;
    const bool scene = e.text.find("\"objects\":") != std::string::npos;
    const auto file = dir.path() / "Example.json";
    std::ofstream(file) << (scene ? e.text : "{\"objects\": [\n" + e.text + "]}\n");
    const auto result = runOrv({"validate", file.string()});
    EXPECT_EQ(result.code, 0) << where(e) << " does not validate:\n" << result.out << result.err;
    ++checked;
  }
  EXPECT_GE(checked, 3) << "the scene examples were not found";
}

TEST(DocsExamples, InputScriptExamplesPlay) {
  const std::regex runLine(R"(^#\s+orv run (.*) --input \S+(.*)$)");
  int checked = 0;
  for (const auto& e : examples()) {
    if (!e.tag.empty()) continue;
    const bool script =
        std::regex_search(e.text, std::regex(R"(^[0-9.]+\s+[a-z]+)", std::regex::multiline));
    if (!script) continue;
    SCOPED_TRACE(where(e));
    std::smatch m;
    std::string how;
    std::istringstream in(e.text);
    for (std::string line; std::getline(in, line);)
      if (std::regex_match(line, m, runLine)) how = m[1].str() + m[2].str();
    ASSERT_FALSE(how.empty())
        << where(e) << ": an input script example says how it runs (# orv run ... --input FILE)";
    TempDir dir;
    const auto file = dir.path() / "example.txt";
    std::ofstream(file) << e.text;
    std::vector<std::string> args{"run"};
    std::istringstream words(how);
    for (std::string w; words >> w;) args.push_back(w);
    // The example's own data folder is replaced by a fresh one.
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--data-dir") args[i + 1] = (dir.path() / "data").string();
    args.insert(args.end(), {"--input", file.string()});
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
      args.insert(args.end(), {"--data-dir", (dir.path() / "data").string()});
    const auto result = runOrv(args);
    EXPECT_EQ(result.code, 0) << where(e) << " fails:\n" << result.err;
    EXPECT_EQ(result.err.find("error: "), std::string::npos) << where(e) << ":\n" << result.err;
    ++checked;
  }
  EXPECT_GE(checked, 1) << "the input script examples were not found";
}

}  // namespace
