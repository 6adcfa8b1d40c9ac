/*
 * Fills the HUD's two faces from fixed lists of system font paths, taking the first file in each
 * list that passes the font check. The regular face is added first and ends up as ImGui's built-in
 * font if no path works.
 */
#include "frontend/HudFonts.h"

#include <imgui.h>

#include <initializer_list>

#include "frontend/FontFile.h"

namespace orv::frontend {

namespace {

ImFont* loadFont(ImGuiIO& io, std::initializer_list<const char*> candidates) {
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  // Order is preference: later paths are tried only while earlier ones fail the check.
  for (const char* path : candidates)
    if (isUsableFont(path)) return io.Fonts->AddFontFromFileTTF(path, HudFonts::kPixels, &config);
  return nullptr;
}

}  // namespace

void HudFonts::load(ImGuiIO& io) {
  regular = loadFont(
      io, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
           "/system/fonts/Roboto-Regular.ttf"});
  // With no regular file, bold stays null and face() returns the regular face for both.
  if (regular)
    bold = loadFont(io, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                         "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                         "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                         "/system/fonts/Roboto-Bold.ttf"});
  if (!regular) regular = io.Fonts->AddFontDefault();
}

}  // namespace orv::frontend
