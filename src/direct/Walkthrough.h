#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace direct {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a walkthrough's first header line says (docs/levels.md):
//   # walkthrough: level=<N> seconds=<S> outcome=complete|fail [scene=<Name>]
struct WalkthroughHeader {
  std::filesystem::path file;
  int level = -1;
  double seconds = 0;
  bool complete = true;
  // The run's first scene: the splash for a skip by a rewarded ad, which
  // needs the ads started.
  std::string scene = "Gameplay";
};

// Throws ScriptError naming the file and the line when the header is
// missing or wrong.
WalkthroughHeader readHeader(const std::filesystem::path& file);

// Reads the words after "walkthrough:" into `header`; `where` names the line
// in errors. A key this reader does not know goes to `other`, which says
// whether it took it (an unknown key is an error then); without `other`
// such keys belong to other readers and are passed over.
using OtherKey = std::function<bool(const std::string& key, const std::string& value)>;
void readHeaderKeys(const std::string& words, const std::string& where, WalkthroughHeader& header,
                    const OtherKey& other = {});

// The walkthroughs of a folder, level<N>_<word>_win.txt and _lose.txt,
// sorted by level, then name.
std::vector<std::filesystem::path> walkthroughsIn(const std::filesystem::path& dir);

}  // namespace direct
