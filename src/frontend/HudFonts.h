#pragma once

struct ImFont;
struct ImGuiIO;

namespace orv::frontend {

// The HUD's two faces, rasterised once at `kPixels` and scaled. Without a
// usable font on the machine the regular face is the built-in one and there
// is no bold (the text pass then thickens by drawing twice).
struct HudFonts {
  static constexpr float kPixels = 72.0f;

  ImFont* regular = nullptr;
  ImFont* bold = nullptr;

  // Adds the faces to `io`'s font atlas (before the atlas is built).
  void load(ImGuiIO& io);
  ImFont* face(bool wantBold) const { return wantBold && bold ? bold : regular; }
};

}  // namespace orv::frontend
