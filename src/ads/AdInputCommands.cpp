// The input script's "ad" verb: what the viewer of the next shown ad does,
// so that a scripted run can play a watched, abandoned or failed ad.
//   <seconds> ad watch
//   <seconds> ad close_early
//   <seconds> ad fail_to_show [message...]
//   <seconds> ad viewer overlay      (fingers answer the ad overlay)

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "hud/AdOverlay.h"

namespace ORV {

namespace {

constexpr const char* kDefaultShowError = "The ad failed to show";

// Runs the ad overlay's countdown on the frames' clock, where the window
// runs it before each frame.
class AdOverlayClock final : public engine::EngineSystem {
 public:
  explicit AdOverlayClock(engine::Engine& e) : EngineSystem(e) {}
  void attach(std::shared_ptr<AdOverlay> overlay) { overlay_ = std::move(overlay); }
  int order() const override { return -1002; }
  void beforeUpdate() override {
    if (overlay_) overlay_->update(engine_.time().unscaledDeltaTime);
  }
  const char* name() const override { return "adOverlay"; }

 private:
  std::shared_ptr<AdOverlay> overlay_;
};

engine::InputScript::Action makeAd(const std::vector<std::string>& args, std::string& error) {
  if (args.empty()) {
    error = "takes watch, close_early or fail_to_show [message]";
    return {};
  }
  // "ad viewer overlay": ads show on the window's overlay and fingers answer
  // them, as in a recorded window session.
  if (args[0] == "viewer") {
    if (args.size() != 2 || args[1] != "overlay") {
      error = "ad viewer takes overlay";
      return {};
    }
    return [](engine::Engine& e) {
      auto* network = dynamic_cast<engine::SimulatedAdNetwork*>(e.service<engine::AdsSdk>());
      if (!network) throw std::runtime_error("ad viewer: this run has no simulated ad network");
      auto overlay = std::make_shared<AdOverlay>();
      e.provide<AdOverlay>(overlay);
      network->setViewer(overlay);
      e.system<AdOverlayClock>().attach(overlay);
    };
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
  engine::InputScript::registerCommand(
      "ad", makeAd,
      "watch|close_early|fail_to_show [MESSAGE] | viewer overlay  what the next ad's viewer does");
  return true;
}();

}  // namespace

}  // namespace ORV
