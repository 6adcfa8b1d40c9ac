/*
 * Loads a case's script before its body runs, and turns a run's first problem into a failure text
 * that carries the end of its log.
 */
#include "walkthroughs/EveryWalkthrough.h"

namespace walkthroughs {

namespace {

std::string tail(const std::vector<std::string>& lines, size_t n) {
  std::string out;
  // With n lines or fewer it starts at 0, as the unsigned subtraction would wrap.
  for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
    out += "  " + lines[i] + "\n";
  return out;
}

}  // namespace

void EveryWalkthrough::SetUp() {
  try {
    walkthrough = load(GetParam());
  } catch (const WalkthroughError& e) {
    FAIL() << e.what();
  }
}

std::optional<std::string> problemOf(const Walkthrough& w, const Played& p) {
  const auto problem = firstProblem(w, p);
  if (!problem) return std::nullopt;
  return w.file.filename().string() + ": " + *problem + "\nlast log lines:\n" + tail(p.out, 25) +
         tail(p.err, 10);
}

}  // namespace walkthroughs
