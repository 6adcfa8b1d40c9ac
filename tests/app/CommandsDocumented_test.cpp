// The command synopsis in docs/engine.md and the commands' own --help: an
// option added to a command and left out of the synopsis (or one documented
// and gone) fails here, so the page stays the whole list.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/OrvProcess.h"
#include "support/TestEngine.h"

using testing_support::runOrv;

namespace {

const std::string kDocs = std::string(ORV_SOURCE_DATA_DIR) + "/../docs/";

// The indented block that follows "## Running: `orv`".
std::string synopsis() {
  const std::string page = testing_support::readFile(kDocs + "engine.md");
  const auto head = page.find("## Running: `orv`");
  EXPECT_NE(head, std::string::npos) << "docs/engine.md has no \"Running\" section";
  std::istringstream in(page.substr(head));
  std::string line, block;
  bool inBlock = false;
  while (std::getline(in, line)) {
    const bool indented = line.rfind("    ", 0) == 0;
    if (indented) {
      inBlock = true;
      block += line + "\n";
    } else if (inBlock && !line.empty()) {
      break;
    }
  }
  return block;
}

// "Subcommands:" lines of `orv --help`.
std::vector<std::string> verbs() {
  const auto help = runOrv({"--help"});
  EXPECT_EQ(help.code, 0);
  std::vector<std::string> out;
  std::istringstream in(help.out);
  std::string line;
  bool listing = false;
  const std::regex verb(R"(^  ([a-z]+)\s)");
  while (std::getline(in, line)) {
    if (line.rfind("Subcommands:", 0) == 0) listing = true;
    std::smatch m;
    if (listing && std::regex_search(line, m, verb)) out.push_back(m[1]);
  }
  return out;
}

// The long options of `orv VERB --help`, but --help itself.
std::set<std::string> options(const std::string& verb) {
  const auto help = runOrv({verb, "--help"});
  EXPECT_EQ(help.code, 0) << verb;
  std::set<std::string> out;
  std::istringstream in(help.out);
  std::string line;
  const std::regex option(R"(^  (?:-\w,)?(--[a-z][a-z-]*))");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, option) && m[1] != "--help") out.insert(m[1]);
  }
  return out;
}

std::set<std::string> documentedOptions(const std::string& block, const std::string& verb) {
  // A verb's lines run from "orv VERB" to the next "orv " line.
  std::set<std::string> out;
  const auto start = block.find("orv " + verb + " ");
  const auto startBare = block.find("orv " + verb + "\n");
  auto at = std::min(start, startBare);
  if (at == std::string::npos) return out;
  auto end = block.find("orv ", at + 4);
  const std::string lines =
      block.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (std::sregex_iterator it(lines.begin(), lines.end(), option), none; it != none; ++it)
    out.insert(it->str());
  return out;
}

TEST(CommandsDocumented, SynopsisListsEveryVerbAndExactlyItsOptions) {
  const std::string block = synopsis();
  ASSERT_FALSE(block.empty());
  const auto all = verbs();
  ASSERT_GE(all.size(), 5u) << "orv --help lists too few commands";
  for (const auto& verb : all) {
    SCOPED_TRACE(verb);
    const bool listed = block.find("orv " + verb + " ") != std::string::npos ||
                        block.find("orv " + verb + "\n") != std::string::npos;
    ASSERT_TRUE(listed) << "docs/engine.md's synopsis has no line for orv " << verb;
    const auto inHelp = options(verb);
    const auto inDocs = documentedOptions(block, verb);
    for (const auto& o : inHelp)
      EXPECT_TRUE(inDocs.count(o)) << "orv " << verb << " " << o << " is not in docs/engine.md";
    for (const auto& o : inDocs)
      EXPECT_TRUE(inHelp.count(o))
          << "docs/engine.md lists orv " << verb << " " << o << ", which --help does not know";
  }
}

}  // namespace
