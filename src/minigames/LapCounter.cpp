/*
 * Counts laps, writes the count to whichever texts are set, and raises OnWin or OnLose when the
 * count reaches lapsToFinish. RaceWin and RaceLose raise the same events directly, whatever the
 * count.
 */
#include "minigames/LapCounter.h"

#include "engine/Engine.h"

namespace ORV {

void LapCounter::show(const std::string& text) {
  if (counter) counter->setText(text);
  if (hudCounter) hudCounter->setText(text);
}

void LapCounter::showCount() {
  show("Lap " + std::to_string(LapIndex) + "/" + std::to_string(lapsToFinish));
}

void LapCounter::start() {
  showCount();
}

void LapCounter::LapComplete(std::string str) {
  ++LapIndex;
  engine().log().info("lap: " + str + " " + std::to_string(LapIndex) + "/" +
                      std::to_string(lapsToFinish));
  // With five laps, the player's completions 1 to 3 show "Lap 1/5" to "Lap 3/5", the fourth shows
  // "Finish", and the fifth also raises OnWin.
  if (str == "player") {
    // The player's counter reads "Finish" through the last lap and after it.
    if (LapIndex >= lapsToFinish - 1) {
      show("Finish");
      if (LapIndex >= lapsToFinish) OnWin.invoke();
    } else {
      showCount();
    }
    return;
  }
  // An opponent's counter keeps the numbers to the end, reading "Lap 5/5" once OnLose has been
  // raised.
  if (LapIndex >= lapsToFinish) OnLose.invoke();
  showCount();
}

void LapCounter::RaceWin() {
  OnWin.invoke();
}

void LapCounter::RaceLose() {
  OnLose.invoke();
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::LapCounter, "LapCounter") {
  using namespace ORV;
  t.field("counter", &LapCounter::counter)
      .field("hudCounter", &LapCounter::hudCounter)
      .state("LapIndex", &LapCounter::LapIndex)
      .field("OnWin", &LapCounter::OnWin)
      .field("OnLose", &LapCounter::OnLose)
      .field("lapsToFinish", &LapCounter::lapsToFinish)
      .range(1, 1000);
  t.op("LapComplete", &LapCounter::LapComplete)
      .op("RaceWin", &LapCounter::RaceWin)
      .op("RaceLose", &LapCounter::RaceLose);
}
