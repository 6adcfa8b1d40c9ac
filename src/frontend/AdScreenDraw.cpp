/*
 * Paints the current ad from back to front into the given draw list: a gradient over the window, a
 * pulsing disc and ring, the texts, then the close badge. Sizes are window pixels multiplied by
 * the screen's scale; the badge alone is placed on the canvas and converted. Nothing is kept
 * between calls: the ad, the screen and the time decide the picture.
 */
#include "frontend/AdScreenDraw.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "frontend/HudDraw.h"
#include "frontend/HudFonts.h"
#include "frontend/RichTextDraw.h"
#include "hud/AdOverlay.h"
#include "hud/HudLayout.h"

namespace orv::frontend {

void drawAdScreen(ImDrawList& list, const HudFonts& fonts, const ORV::AdOverlay& ad,
                  const ORV::HudScreen& screen, double time) {
  // Null when there is no ad to show, and then the list is left untouched.
  const engine::AdPresentation* p = ad.current();
  if (!p) return;
  const glm::vec2 size = screen.pixels;
  const float s = screen.scale;
  list.AddRectFilledMultiColor(ImVec2(0, 0), iv(size), rgba({0.10f, 0.05f, 0.25f, 1}),
                               rgba({0.25f, 0.05f, 0.30f, 1}), rgba({0.05f, 0.20f, 0.30f, 1}),
                               rgba({0.05f, 0.10f, 0.20f, 1}));
  // Something moves, as ads do.
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(time * 3.0));
  const glm::vec2 mid = size * 0.5f;
  // pulse runs from 0 to 1, so at scale 1 the radius swings between 150 and 170 pixels.
  list.AddCircleFilled(ImVec2(mid.x, mid.y - 40 * s), (150 + 20 * pulse) * s,
                       rgba({1.0f, 0.75f, 0.2f, 0.9f}), 64);
  list.AddCircle(ImVec2(mid.x, mid.y - 40 * s), (200 + 30 * pulse) * s, rgba({1, 1, 1, 0.4f}), 64,
                 6 * s);
  // Sized to sit inside the disc at its smallest.
  drawRichText(list, fonts, "<b>TEST AD</b>", {0.15f, 0.1f, 0.3f, 1}, 64 * s, {0, mid.y - 100 * s},
               {size.x, 120 * s}, 1.0f, false);
  const bool interstitial = p->kind() == engine::AdKind::RewardedInterstitial;
  char line[256];
  std::snprintf(line, sizeof line, "%s  |  reward: %g %s",
                interstitial ? "Rewarded interstitial" : "Rewarded video", p->reward().amount,
                p->reward().type.c_str());
  drawRichText(list, fonts, line, {1, 1, 1, 0.9f}, 44 * s, {0, mid.y + 170 * s}, {size.x, 80 * s},
               1.0f, true);
  // What the player is told, not the network's unit id.
  drawRichText(list, fonts, "<size=75%>Watch to the end for your reward</size>", {1, 1, 1, 0.6f},
               44 * s, {0, mid.y + 240 * s}, {size.x, 70 * s}, 1.0f, true);

  const engine::UIRect close = ORV::AdOverlay::closeButton(screen.canvas);
  // Canvas y grows upwards and window y downwards, so the button's top edge, y + height, gives the
  // upper left corner in the window.
  const glm::vec2 lo = screen.toWindow({close.x, close.y + close.height});
  const glm::vec2 hi = screen.toWindow({close.x + close.width, close.y});
  const double left = ad.remaining();
  const bool done = left <= 0.0;
  list.AddRectFilled(iv(lo), iv(hi),
                     rgba(done ? glm::vec4(0.2f, 0.7f, 0.3f, 1) : glm::vec4(0, 0, 0, 0.45f)),
                     (hi.y - lo.y) * 0.5f);
  const char* badge = done ? "Close \xC3\x97" : "Skip \xC3\x97";
  drawRichText(
      list, fonts, std::string("<b>") + badge + "</b>", {1, 1, 1, 1},
      fittingSize(fonts.face(true), badge, 44 * s, (hi.x - lo.x) * 0.8f, (hi.y - lo.y) * 0.6f), lo,
      hi - lo, 1.0f, false);
  // Rounded up: 4.2 s left reads 5, and the count does not show 0 before the reward is earned.
  // Once done, the format has no place for the number and it is ignored.
  std::snprintf(line, sizeof line, done ? "Reward earned" : "Reward in %d s",
                static_cast<int>(std::ceil(left)));
  drawRichText(list, fonts, line, {1, 1, 1, 0.9f}, 40 * s, {lo.x - 420 * s, lo.y},
               {400 * s, hi.y - lo.y}, 1.0f, true);
}

}  // namespace orv::frontend
