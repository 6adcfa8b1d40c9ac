#pragma once

struct ImDrawList;

namespace engine {
class AdOverlay;
struct HudScreen;
}  // namespace engine

namespace orv::frontend {

struct HudFonts;

// The test network's ad, full screen over everything: a moving disc, the
// kind of ad and its reward, and the close badge that counts down to the
// reward (skipping before then forfeits it). `time` (real seconds) moves it.
void drawAdScreen(ImDrawList& list, const HudFonts& fonts, const engine::AdOverlay& ad,
                  const engine::HudScreen& screen, double time);

}  // namespace orv::frontend
