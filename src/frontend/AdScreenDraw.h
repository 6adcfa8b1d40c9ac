#pragma once

struct ImDrawList;

namespace ORV {
class AdOverlay;
struct HudScreen;
}  // namespace ORV

namespace orv::frontend {

struct HudFonts;

// The test network's ad, full screen over everything: a moving disc, the
// kind of ad and its reward, and the close badge that counts down to the
// reward (skipping before then forfeits it). `time` (real seconds) moves it.
void drawAdScreen(ImDrawList& list, const HudFonts& fonts, const ORV::AdOverlay& ad,
                  const ORV::HudScreen& screen, double time);

}  // namespace orv::frontend
