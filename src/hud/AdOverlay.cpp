/*
 * Ads handed to present() wait in a locked queue until update() moves one at a time into current_,
 * whose countdown then runs on real time. tap() and dismissAll() resolve the ad and empty that
 * slot. The mutex guards the queue alone, so current_ and elapsed_ belong to the game thread.
 */
#include "hud/AdOverlay.h"

#include <algorithm>

namespace ORV {

void AdOverlay::present(std::shared_ptr<engine::AdPresentation> presentation) {
  if (!presentation) return;
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(presentation));
}

void AdOverlay::update(double realDelta) {
  // Frees the slot first, so a queued ad can start in this same call.
  if (current_ && current_->resolved()) current_.reset();
  if (current_) {
    elapsed_ += std::max(0.0, realDelta);
    return;
  }
  std::lock_guard lock(mutex_);
  while (!queued_.empty() && !current_) {
    auto next = std::move(queued_.front());
    queued_.pop_front();
    if (next->resolved()) continue;
    if (next->configured().behaviour == engine::ViewerBehaviour::FailToShow) {
      next->failed(next->configured().failMessage);
      continue;
    }
    current_ = std::move(next);
    elapsed_ = 0.0;
  }
}

double AdOverlay::remaining() const {
  return current_ ? std::max(0.0, kCountdownSeconds - elapsed_) : 0.0;
}

engine::UIRect AdOverlay::closeButton(glm::vec2 canvas) {
  return {canvas.x - 40.0f - 240.0f, canvas.y - 40.0f - 110.0f, 240.0f, 110.0f};
}

bool AdOverlay::tap(glm::vec2 point, glm::vec2 canvas) {
  if (!current_ || !closeButton(canvas).contains(point)) return false;
  // With 3 s elapsed, 2 remain and the ad counts as closed early; from 5 s on it counts as
  // watched.
  const bool resolved = remaining() > 0.0 ? current_->closedEarly() : current_->watched();
  current_.reset();
  return resolved;
}

void AdOverlay::dismissAll() {
  if (current_) current_->closedEarly();
  current_.reset();
  std::lock_guard lock(mutex_);
  for (auto& p : queued_) p->closedEarly();
  queued_.clear();
}

}  // namespace ORV
