// The input script's "ad" verb: what the viewer of the next shown ad does,
// so that a scripted run can play a watched, abandoned or failed ad.
//   <seconds> ad watch
//   <seconds> ad close_early
//   <seconds> ad fail_to_show [message...]

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/InputScript.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace {

constexpr const char* kDefaultShowError = "The ad failed to show";

engine::InputScript::Action makeAd(const std::vector<std::string>& args, std::string& error) {
  if (args.empty()) {
    error = "takes watch, close_early or fail_to_show [message]";
    return {};
  }
  const std::string& what = args[0];
  engine::ViewerOutcome outcome;
  if (what == "watch" || what == "close_early") {
    if (args.size() != 1) {
      error = "ad " + what + " takes no message";
      return {};
    }
    outcome =
        what == "watch" ? engine::ViewerOutcome::watch() : engine::ViewerOutcome::closeEarly();
  } else if (what == "fail_to_show") {
    std::string message;
    for (size_t i = 1; i < args.size(); ++i) message += (i > 1 ? " " : "") + args[i];
    outcome = engine::ViewerOutcome::failToShow(message.empty() ? kDefaultShowError : message);
  } else {
    error = "unknown viewer behaviour \"" + what + "\" (watch, close_early or fail_to_show)";
    return {};
  }
  return [outcome, what](engine::Engine& e) {
    auto* network = dynamic_cast<engine::SimulatedAdNetwork*>(e.service<engine::AdsSdk>());
    if (!network) throw std::runtime_error("ad " + what + ": this run has no simulated ad network");
    network->setNextViewerBehaviour(outcome);
    e.log().info("ad: the next ad's viewer will " + what +
                 (outcome.failMessage.empty() ? "" : " (\"" + outcome.failMessage + "\")"));
  };
}

[[maybe_unused]] const bool kAdVerb = [] {
  engine::InputScript::registerCommand("ad", makeAd);
  return true;
}();

}  // namespace
