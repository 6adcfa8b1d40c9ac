// The share of a phone's pixels the world is drawn at: no more than is worth
// drawing, down while frames come late, back up once they have room, never
// below its floor, and blind to the long frame after a pause.

#include <gtest/gtest.h>

#include "engine/render/ResolutionScale.h"

using engine::ResolutionScale;

namespace {

constexpr double kFrame = 1.0 / 60.0;

float afterFrames(ResolutionScale& s, int n, double seconds) {
  for (int i = 0; i < n; ++i) s.frame(seconds);
  return s.scale();
}

TEST(ResolutionScale, StartsAtThePixelRatioWorthDrawing) {
  struct Case {
    double pixelRatio;
    float scale;
  } cases[] = {{1.0, 1.0f}, {2.0, 1.0f}, {3.0, 2.0f / 3.0f}, {4.0, 0.5f}, {0.0, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixelRatio);
    EXPECT_FLOAT_EQ(ResolutionScale(c.pixelRatio).scale(), c.scale);
  }
}

TEST(ResolutionScale, LateFramesStepItDownToTheFloorAndRoomBringsItBack) {
  ResolutionScale s(3.0);
  const float top = s.scale();
  const float once = afterFrames(s, ResolutionScale::kLateWindow, 2 * kFrame);
  EXPECT_FLOAT_EQ(once, top * ResolutionScale::kDown);
  EXPECT_FLOAT_EQ(afterFrames(s, 2000, 2 * kFrame), top * ResolutionScale::kLowest);
  // Frames on time for a while: back up, one step at a time, to the top.
  EXPECT_FLOAT_EQ(afterFrames(s, ResolutionScale::kRoomWindow - 1, kFrame),
                  top * ResolutionScale::kLowest);
  EXPECT_GT(afterFrames(s, 1, kFrame), top * ResolutionScale::kLowest);
  EXPECT_FLOAT_EQ(afterFrames(s, 100000, kFrame), top);
}

TEST(ResolutionScale, FramesJustOverTheirTimeOrAfterAPauseChangeNothing) {
  ResolutionScale s(3.0);
  const float top = s.scale();
  EXPECT_FLOAT_EQ(afterFrames(s, 500, kFrame * 1.1), top);  // neither late nor with room
  // Late frames, one short of a window, then the frame after a hidden tab:
  // it would make the window late if it counted.
  ResolutionScale paused(3.0);
  afterFrames(paused, ResolutionScale::kLateWindow - 1, 2 * kFrame);
  paused.frame(30.0);
  EXPECT_FLOAT_EQ(paused.scale(), top);
}

}  // namespace
