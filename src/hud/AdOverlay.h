#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <mutex>
#include <string>

#include "engine/services/SimulatedAdNetwork.h"
#include "engine/ui/UIElement.h"

namespace ORV {

// The simulated network's shown ads as a player meets them: a full-screen
// test ad with a countdown. Closing it (the corner button) before the
// countdown ends abandons the ad; once the countdown is over the same button
// reads "Close" and the ad counts as watched. An ad configured to fail to
// show fails at once, since there is nothing to show.
//
// Presentations may arrive on the network's thread; the overlay queues them
// and takes them up on the game's thread in update().
class AdOverlay final : public engine::AdViewer {
 public:
  static constexpr double kCountdownSeconds = 5.0;

  void present(std::shared_ptr<engine::AdPresentation> presentation) override;

  // Game thread, once a frame with the frame's real time.
  void update(double realDelta);

  bool showing() const { return current_ != nullptr; }
  const engine::AdPresentation* current() const { return current_.get(); }
  // Seconds left of the countdown; 0 once the ad may be closed as watched.
  double remaining() const;
  // Overlay buttons on a canvas of `canvas` units.
  static engine::UIRect closeButton(glm::vec2 canvas);
  // A finger lifted at `point`: the close button resolves the ad. The
  // overlay takes every finger while it shows. Returns whether it resolved.
  bool tap(glm::vec2 point, glm::vec2 canvas);
  // Ends what is shown or queued as abandoned (the window closes).
  void dismissAll();

 private:
  std::mutex mutex_;
  std::deque<std::shared_ptr<engine::AdPresentation>> queued_;
  std::shared_ptr<engine::AdPresentation> current_;
  double elapsed_ = 0.0;
};

}  // namespace ORV
