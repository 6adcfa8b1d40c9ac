#include "story/LevelTimer.h"

#include <cmath>

#include "engine/Engine.h"

namespace ORV {

void LevelTimer::StartTimer() {
  // A time that is not a positive number would end the level at once without
  // saying why: say it, and run out on the next frame as the data asks.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    engine().log().warning(describe() + ": seconds must be a positive number, not " +
                           std::to_string(seconds));
    left_ = 0.0f;
  } else {
    left_ = seconds;
  }
  running_ = true;
  show();
  engine().log().info("Clock started: " + clockText() + " to go");
}

void LevelTimer::StopTimer() {
  if (!running_) return;
  running_ = false;
  engine().log().info("Clock stopped with " + clockText() + " left");
}

void LevelTimer::update() {
  if (!running_) return;
  left_ -= static_cast<float>(engine().time().deltaTime);
  if (left_ > 0.0f) {
    show();
    return;
  }
  left_ = 0.0f;
  running_ = false;
  show();
  engine().log().info("Clock: time is up");
  OnTimeUp.invoke();
}

std::string LevelTimer::clockText() const {
  // Whole seconds, rounded up: "0:00" only once the time is really up.
  const int whole = static_cast<int>(std::ceil(left_));
  const int sec = whole % 60;
  return std::to_string(whole / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

void LevelTimer::show() {
  std::string clock = clockText();
  if (left_ <= warnAt) clock = "<color=#FF5040>" + clock + "</color>";
  text->setText(label + "<b>" + clock + "</b>");
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LevelTimer, "LevelTimer") {
  using namespace ORV;
  t.field("seconds", &LevelTimer::seconds)
      .field("text", &LevelTimer::text, engine::Need::Required)
      .field("label", &LevelTimer::label)
      .field("warnAt", &LevelTimer::warnAt)
      .field("OnTimeUp", &LevelTimer::OnTimeUp)
      .state("left", &LevelTimer::left_)
      .state("running", &LevelTimer::running_);
  t.op("StartTimer", &LevelTimer::StartTimer).op("StopTimer", &LevelTimer::StopTimer);
}
