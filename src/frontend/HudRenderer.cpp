#include "frontend/HudRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "frontend/FontFile.h"
#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/AdOverlay.h"
#include "engine/render/RichText.h"
#include "engine/render/TouchControls.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace orv::frontend {

namespace {

// Glyphs are rasterised once at this size and scaled.
constexpr float kFontPixels = 72.0f;
// Character labels, in canvas units.
constexpr float kCharacterLabelSize = 26.0f;

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); }
)";

ImU32 rgba(glm::vec4 c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}

ImVec2 iv(glm::vec2 v) {
  return {v.x, v.y};
}

// The largest size up to `size` at which `text` fits `width` and `height`.
float fitting(ImFont* font, const char* text, float size, float width, float height) {
  const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
  if (w > width && w > 0) size *= width / w;
  return std::min(size, height);
}

ImFont* loadFont(ImGuiIO& io, std::initializer_list<const char*> candidates) {
  ImFontConfig config;
  config.OversampleH = 1;
  config.OversampleV = 1;
  for (const char* path : candidates)
    if (isUsableFont(path)) return io.Fonts->AddFontFromFileTTF(path, kFontPixels, &config);
  return nullptr;
}

std::string baseName(const std::string& image) {
  const size_t slash = image.find_last_of('/');
  return slash == std::string::npos ? image : image.substr(slash + 1);
}

bool roundIcon(const std::string& icon) {
  return icon == "joystick" || icon == "run" || icon == "action" || icon == "hint" ||
         icon == "pause" || icon == "left" || icon == "right";
}

}  // namespace

struct HudRenderer::Piece {
  std::string text;
  glm::vec4 color;
  float px;
  bool bold, italic, space, newline;
  float width = 0;
};

bool HudRenderer::init(const Gl& gl, std::string& error) {
  gl_ = &gl;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  regular_ = loadFont(
      io, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
           "/system/fonts/Roboto-Regular.ttf"});
  if (regular_)
    bold_ = loadFont(io, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                          "/system/fonts/Roboto-Bold.ttf"});
  if (!regular_) regular_ = io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  gl.GenTextures(1, &fontTexture_);
  gl.BindTexture(GL_TEXTURE_2D, fontTexture_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));

  program_ = buildProgram(gl, kVertex, kFragment, {{0, "aPos"}, {1, "aUV"}, {2, "aColor"}}, error);
  if (!program_) return false;
  uProj_ = gl.GetUniformLocation(program_, "uProj");
  uTexture_ = gl.GetUniformLocation(program_, "uTexture");
  gl.GenVertexArrays(1, &vao_);
  gl.BindVertexArray(vao_);
  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                         reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  gl.BindVertexArray(0);
  return true;
}

void HudRenderer::shutdown() {
  if (!gl_) return;
  gl_->DeleteBuffers(1, &vbo_);
  gl_->DeleteBuffers(1, &ibo_);
  gl_->DeleteVertexArrays(1, &vao_);
  gl_->DeleteTextures(1, &fontTexture_);
  if (program_) gl_->DeleteProgram(program_);
  program_ = 0;
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
  gl_ = nullptr;
}

void HudRenderer::drawRich(ImDrawList& list, const std::string& rich, glm::vec4 color, float size,
                           glm::vec2 topLeft, glm::vec2 extent, float alpha, bool shadow) {
  if (size < 1.0f || alpha <= 0.0f) return;
  // Words, spaces and line breaks in their styles, measured.
  std::vector<Piece> pieces;
  for (const engine::TextSpan& span : engine::parseRichText(rich, color, size)) {
    size_t i = 0;
    while (i < span.text.size()) {
      const char c = span.text[i];
      Piece p{{}, span.color, span.size, span.bold, span.italic, c == ' ' || c == '\t', c == '\n'};
      if (p.newline) {
        ++i;
      } else {
        size_t j = i;
        while (j < span.text.size() && span.text[j] != '\n' &&
               ((span.text[j] == ' ' || span.text[j] == '\t') == p.space))
          ++j;
        p.text = span.text.substr(i, j - i);
        i = j;
        ImFont* font = p.bold && bold_ ? bold_ : regular_;
        p.width =
            font->CalcTextSizeA(p.px, FLT_MAX, 0.0f, p.text.c_str(), p.text.c_str() + p.text.size())
                .x;
      }
      pieces.push_back(std::move(p));
    }
  }
  // Lines, wrapped at the width; a word wider than a line keeps a line.
  struct Line {
    std::vector<const Piece*> pieces;
    float width = 0, height = 0;
  };
  std::vector<Line> lines(1);
  for (const Piece& p : pieces) {
    Line* line = &lines.back();
    if (p.newline) {
      if (line->height == 0) line->height = size * 1.2f;
      lines.emplace_back();
      continue;
    }
    if (!p.space && !line->pieces.empty() && line->width + p.width > extent.x) {
      while (!line->pieces.empty() && line->pieces.back()->space) {
        line->width -= line->pieces.back()->width;
        line->pieces.pop_back();
      }
      lines.emplace_back();
      line = &lines.back();
    }
    if (p.space && line->pieces.empty()) continue;
    line->pieces.push_back(&p);
    line->width += p.width;
    line->height = std::max(line->height, p.px * 1.2f);
  }
  float total = 0;
  for (Line& l : lines) {
    if (l.height == 0) l.height = size * 1.2f;
    total += l.height;
  }
  float y = topLeft.y + (extent.y - total) * 0.5f;
  for (const Line& l : lines) {
    float x = topLeft.x + (extent.x - l.width) * 0.5f;
    for (const Piece* p : l.pieces) {
      if (!p->space) {
        ImFont* font = p->bold && bold_ ? bold_ : regular_;
        const float baseline = y + l.height - p->px * 0.25f;
        const glm::vec2 at{x, baseline - p->px};
        const int start = list.VtxBuffer.Size;
        glm::vec4 c = p->color;
        c.a *= alpha;
        const char* b = p->text.c_str();
        const char* e = b + p->text.size();
        if (shadow) {
          const float o = std::max(1.0f, p->px * 0.05f);
          list.AddText(font, p->px, ImVec2(at.x + o, at.y + o), rgba({0, 0, 0, c.a * 0.55f}), b, e);
        }
        list.AddText(font, p->px, iv(at), rgba(c), b, e);
        // No bold face on this machine: a second pass a little to the right.
        if (p->bold && !bold_)
          list.AddText(font, p->px, ImVec2(at.x + p->px * 0.04f, at.y), rgba(c), b, e);
        if (p->italic)
          for (int v = start; v < list.VtxBuffer.Size; ++v)
            list.VtxBuffer[v].pos.x += (baseline - list.VtxBuffer[v].pos.y) * 0.2f;
      }
      x += p->width;
    }
    y += l.height;
  }
}

void HudRenderer::drawIcon(ImDrawList& list, const std::string& image, const engine::HudNode& node,
                           glm::vec2 lo, glm::vec2 hi, float alpha,
                           const engine::TouchControls& touch) {
  const std::string icon = baseName(image);
  const glm::vec2 c = (lo + hi) * 0.5f;
  const float r = std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f;
  const ImU32 white = rgba({1, 1, 1, 0.85f * alpha});
  const bool held = touch.held(*node.object);
  const ImU32 faint = rgba({1, 1, 1, 0.35f * alpha});
  auto label = [&](const char* text, float scale) {
    drawRich(list, std::string("<b>") + text + "</b>", {1, 1, 1, 0.95f}, r * scale, lo, hi - lo,
             alpha, true);
  };
  if (icon == "joystick") {
    list.AddCircle(iv(c), r * 0.96f, faint, 48, std::max(2.0f, r * 0.04f));
    glm::vec2 axes{0.0f};
    if (auto held = touch.stickAxes(*node.object)) axes = *held;
    const glm::vec2 knob = c + glm::vec2(axes.x, -axes.y) * r * 0.55f;
    list.AddCircleFilled(iv(knob), r * 0.38f, rgba({1, 1, 1, 0.55f * alpha}), 40);
    list.AddCircle(iv(knob), r * 0.38f, white, 40, std::max(1.5f, r * 0.02f));
  } else if (icon == "pause") {
    const float h = r * 0.45f;
    list.AddRectFilled(ImVec2(c.x - r * 0.32f, c.y - h), ImVec2(c.x - r * 0.1f, c.y + h), white,
                       r * 0.05f);
    list.AddRectFilled(ImVec2(c.x + r * 0.1f, c.y - h), ImVec2(c.x + r * 0.32f, c.y + h), white,
                       r * 0.05f);
  } else if (icon == "left" || icon == "right") {
    const float d = icon == "left" ? -1.0f : 1.0f;
    list.AddTriangleFilled(ImVec2(c.x + d * r * 0.5f, c.y),
                           ImVec2(c.x - d * r * 0.35f, c.y - r * 0.45f),
                           ImVec2(c.x - d * r * 0.35f, c.y + r * 0.45f), white);
  } else if (icon == "hint") {
    label("?", 1.1f);
  } else if (icon == "run") {
    label("RUN", 0.5f);
  } else if (icon == "brake" || icon == "throttle") {
    // A pedal: a dark pad with grip ridges, the brake wide, the gas tall.
    const bool brake = icon == "brake";
    const glm::vec2 half = brake ? glm::vec2(r * 0.62f, r * 0.5f) : glm::vec2(r * 0.4f, r * 0.68f);
    const glm::vec2 mid = c - glm::vec2(0, r * 0.1f);
    const glm::vec4 pad = held ? glm::vec4(0.35f, 0.35f, 0.38f, alpha)
                               : glm::vec4(0.16f, 0.16f, 0.18f, 0.92f * alpha);
    list.AddRectFilled(iv(mid - half), iv(mid + half), rgba(pad), r * 0.12f);
    list.AddRect(iv(mid - half), iv(mid + half), white, r * 0.12f, 0, std::max(1.5f, r * 0.04f));
    for (int i = 1; i < 5; ++i) {
      const float y = mid.y - half.y + half.y * 2 * static_cast<float>(i) / 5;
      list.AddLine(ImVec2(mid.x - half.x * 0.7f, y), ImVec2(mid.x + half.x * 0.7f, y), faint,
                   std::max(1.5f, r * 0.05f));
    }
    drawRich(list, brake ? "<b>BRAKE</b>" : "<b>GAS</b>", {1, 1, 1, 0.95f}, r * 0.22f,
             {lo.x, mid.y + half.y}, {hi.x - lo.x, hi.y - mid.y - half.y}, alpha, true);
  } else if (icon == "lock") {
    // A padlock: the shackle's arch over a body with a keyhole.
    const glm::vec2 body{r * 0.55f, r * 0.42f};
    const glm::vec2 mid = c + glm::vec2(0, r * 0.2f);
    list.PathArcTo(ImVec2(mid.x, mid.y - body.y), r * 0.34f, 3.14159265f, 2 * 3.14159265f, 24);
    list.PathStroke(white, 0, std::max(2.0f, r * 0.13f));
    list.AddRectFilled(iv(mid - body), iv(mid + body), white, r * 0.1f);
    list.AddCircleFilled(ImVec2(mid.x, mid.y - body.y * 0.15f), r * 0.1f,
                         rgba({0.2f, 0.2f, 0.25f, alpha}), 16);
    list.AddRectFilled(ImVec2(mid.x - r * 0.04f, mid.y - body.y * 0.1f),
                       ImVec2(mid.x + r * 0.04f, mid.y + body.y * 0.55f),
                       rgba({0.2f, 0.2f, 0.25f, alpha}));
  } else if (icon == "back") {
    // An arrow pointing back.
    const float t = std::max(2.0f, r * 0.16f);
    list.AddLine(ImVec2(c.x - r * 0.45f, c.y), ImVec2(c.x + r * 0.45f, c.y), white, t);
    list.AddLine(ImVec2(c.x - r * 0.5f, c.y), ImVec2(c.x - r * 0.1f, c.y - r * 0.4f), white, t);
    list.AddLine(ImVec2(c.x - r * 0.5f, c.y), ImVec2(c.x - r * 0.1f, c.y + r * 0.4f), white, t);
  } else if (icon == "logo") {
    drawRich(list, "<b>ORV</b>", {1.0f, 0.82f, 0.25f, 1}, (hi.y - lo.y) * 0.62f, lo, hi - lo, alpha,
             true);
  } else if (icon.find("background") != std::string::npos) {
    // No picture ships with the game: a calm gradient stands in.
    list.AddRectFilledMultiColor(
        iv(lo), iv(hi), rgba({0.16f, 0.22f, 0.45f, alpha}), rgba({0.16f, 0.22f, 0.45f, alpha}),
        rgba({0.35f, 0.18f, 0.42f, alpha}), rgba({0.35f, 0.18f, 0.42f, alpha}));
  } else if (icon != "action" && node.element->color.a <= 0.0f) {
    // Some other picture without a tint: its frame, so the spot reads.
    list.AddRect(iv(lo), iv(hi), faint, std::min(hi.x - lo.x, hi.y - lo.y) * 0.12f, 0, 2.0f);
  }
}

void HudRenderer::drawAd(ImDrawList& list, const engine::AdOverlay& ad,
                         const engine::HudScreen& screen) {
  const engine::AdPresentation* p = ad.current();
  if (!p) return;
  const glm::vec2 size = screen.pixels;
  const float s = screen.scale;
  list.AddRectFilledMultiColor(ImVec2(0, 0), iv(size), rgba({0.10f, 0.05f, 0.25f, 1}),
                               rgba({0.25f, 0.05f, 0.30f, 1}), rgba({0.05f, 0.20f, 0.30f, 1}),
                               rgba({0.05f, 0.10f, 0.20f, 1}));
  // Something moves, as ads do.
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(time_ * 3.0));
  const glm::vec2 mid = size * 0.5f;
  list.AddCircleFilled(ImVec2(mid.x, mid.y - 40 * s), (150 + 20 * pulse) * s,
                       rgba({1.0f, 0.75f, 0.2f, 0.9f}), 64);
  list.AddCircle(ImVec2(mid.x, mid.y - 40 * s), (200 + 30 * pulse) * s, rgba({1, 1, 1, 0.4f}), 64,
                 6 * s);
  // Sized to sit inside the disc at its smallest.
  drawRich(list, "<b>TEST AD</b>", {0.15f, 0.1f, 0.3f, 1}, 64 * s, {0, mid.y - 100 * s},
           {size.x, 120 * s}, 1.0f, false);
  const bool interstitial = p->kind() == engine::AdKind::RewardedInterstitial;
  char line[256];
  std::snprintf(line, sizeof line, "%s  |  reward: %g %s",
                interstitial ? "Rewarded interstitial" : "Rewarded video", p->reward().amount,
                p->reward().type.c_str());
  drawRich(list, line, {1, 1, 1, 0.9f}, 44 * s, {0, mid.y + 170 * s}, {size.x, 80 * s}, 1.0f, true);
  // What the player is told, not the network's unit id.
  drawRich(list, "<size=75%>Watch to the end for your reward</size>", {1, 1, 1, 0.6f}, 44 * s,
           {0, mid.y + 240 * s}, {size.x, 70 * s}, 1.0f, true);

  const engine::UIRect close = engine::AdOverlay::closeButton(screen.canvas);
  const glm::vec2 lo = screen.toWindow({close.x, close.y + close.height});
  const glm::vec2 hi = screen.toWindow({close.x + close.width, close.y});
  const double left = ad.remaining();
  const bool done = left <= 0.0;
  list.AddRectFilled(iv(lo), iv(hi),
                     rgba(done ? glm::vec4(0.2f, 0.7f, 0.3f, 1) : glm::vec4(0, 0, 0, 0.45f)),
                     (hi.y - lo.y) * 0.5f);
  const char* badge = done ? "Close \xC3\x97" : "Skip \xC3\x97";
  drawRich(
      list, std::string("<b>") + badge + "</b>", {1, 1, 1, 1},
      fitting(bold_ ? bold_ : regular_, badge, 44 * s, (hi.x - lo.x) * 0.8f, (hi.y - lo.y) * 0.6f),
      lo, hi - lo, 1.0f, false);
  std::snprintf(line, sizeof line, done ? "Reward earned" : "Reward in %d s",
                static_cast<int>(std::ceil(left)));
  drawRich(list, line, {1, 1, 1, 0.9f}, 40 * s, {lo.x - 420 * s, lo.y}, {400 * s, hi.y - lo.y},
           1.0f, true);
}

void HudRenderer::debugToggleRect(const engine::HudScreen& screen, glm::vec2& lo, glm::vec2& hi) {
  // A small tab at the middle of the bottom edge, clear of the sticks and
  // buttons at the corners.
  const glm::vec2 size = glm::vec2(120, 44) * screen.scale;
  lo = {screen.pixels.x * 0.5f - size.x * 0.5f, screen.pixels.y - size.y};
  hi = lo + size;
}

void HudRenderer::drawLines(ImDrawList& list, const engine::Camera& camera,
                            const engine::HudScreen& screen,
                            const std::vector<engine::DebugLine>& lines) {
  const engine::CameraView view = engine::CameraView::of(camera, screen.canvas);
  const glm::vec3 eye = view.position(), forward = view.forward();
  const float nearDepth = std::max(view.nearClipPlane, 0.05f);
  for (const engine::DebugLine& l : lines) {
    glm::vec3 a = l.a, b = l.b;
    const float da = glm::dot(a - eye, forward), db = glm::dot(b - eye, forward);
    if (da < nearDepth && db < nearDepth) continue;
    // Cut the part behind the camera off at the near plane.
    if (da < nearDepth) a = glm::mix(a, b, (nearDepth - da) / (db - da));
    if (db < nearDepth) b = glm::mix(b, a, (nearDepth - db) / (da - db));
    const glm::vec2 sa = screen.toWindow(glm::vec2(engine::worldToScreen(view, a)));
    const glm::vec2 sb = screen.toWindow(glm::vec2(engine::worldToScreen(view, b)));
    list.AddLine(iv(sa), iv(sb), rgba(l.color), std::max(1.0f, 2.0f * screen.scale));
  }
}

void HudRenderer::showNotice(std::string text, double now, double seconds) {
  notice_ = std::move(text);
  noticeUntil_ = now + seconds;
}

void HudRenderer::draw(const engine::Engine& engine, const engine::HudLayout& layout,
                       const engine::HudScreen& screen, const engine::TouchControls& touch,
                       const engine::AdOverlay* ad, const engine::Camera* camera,
                       const engine::SceneFrame& frame, const DebugStats* debug) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = iv(screen.pixels);
  io.DeltaTime = 1.0f / 60.0f;
  time_ = engine.time().realtime;
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();

  // World labels and the overlay's outlines, under the HUD.
  if (camera) {
    if (debug) drawLines(list, *camera, screen, frame.lines);
    const engine::CameraView view = engine::CameraView::of(*camera, screen.canvas);
    const float perDepth = 2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f);
    for (const engine::WorldLabel& l : frame.labels) {
      const glm::vec3 s = engine::worldToScreen(view, l.position);
      if (s.z <= view.nearClipPlane || s.z > view.farClipPlane) continue;
      const glm::vec2 at = screen.toWindow(glm::vec2(s));
      if (at.x < -200 || at.y < -200 || at.x > screen.pixels.x + 200 ||
          at.y > screen.pixels.y + 200)
        continue;
      const float px =
          l.worldHeight > 0
              ? std::clamp(l.worldHeight / (s.z * perDepth) * screen.pixels.y, 10.0f, 200.0f)
              : kCharacterLabelSize * screen.scale;
      const glm::vec2 extent{px * 16, px * 3};
      // Names stand on the head; texts centre on their point.
      const glm::vec2 centre = l.above ? at - glm::vec2(0, px * 1.25f) : at;
      drawRich(list, l.text, l.color, px, centre - extent * 0.5f, extent, 1.0f, true);
    }
  }

  // The HUD, in draw order; a text sits in its element's rectangle.
  engine.forEachObject(
      [&](engine::SceneObject& o) {
        if (o.destroying()) return;
        const engine::HudNode* node = layout.find(&o);
        if (node && node->alpha > 0.0f && node->rect.width > 0 && node->rect.height > 0) {
          const glm::vec2 lo = screen.toWindow({node->rect.x, node->rect.y + node->rect.height});
          const glm::vec2 hi = screen.toWindow({node->rect.x + node->rect.width, node->rect.y});
          const engine::UIElement& e = *node->element;
          float a = node->alpha;
          glm::vec4 color = e.color;
          const bool held = touch.held(o);
          if (node->button && !node->button->pressable()) {
            color = glm::vec4(glm::mix(glm::vec3(color), glm::vec3(0.5f), 0.6f), color.a * 0.6f);
            a *= 0.7f;
          } else if (held) {
            color = glm::vec4(glm::vec3(color) * 0.75f, std::min(1.0f, color.a + 0.2f));
          }
          const std::string icon = baseName(e.image);
          if (color.a > 0.0f) {
            const float w = hi.x - lo.x, h = hi.y - lo.y;
            if (roundIcon(icon)) {
              list.AddCircleFilled(iv((lo + hi) * 0.5f), std::min(w, h) * 0.5f,
                                   rgba({glm::vec3(color), color.a * a}), 48);
            } else {
              // Panels and bars that reach across the window (a letterbox)
              // keep square corners.
              const bool panel = (w > screen.pixels.x * 0.6f && h > screen.pixels.y * 0.6f) ||
                                 w >= screen.pixels.x * 0.98f || h >= screen.pixels.y * 0.98f;
              const float rounding = panel ? 0.0f : std::min(w, h) * 0.18f;
              if (node->button)
                list.AddRectFilled(ImVec2(lo.x, lo.y + h * 0.05f), ImVec2(hi.x, hi.y + h * 0.05f),
                                   rgba({0, 0, 0, 0.25f * color.a * a}), rounding);
              list.AddRectFilled(iv(lo), iv(hi), rgba({glm::vec3(color), color.a * a}), rounding);
            }
          }
          if (!e.image.empty()) drawIcon(list, e.image, *node, lo, hi, a, touch);
        }
        if (auto* t = o.getComponent<engine::Text>(); t && t->enabled() && !t->text.empty()) {
          const engine::UIRect r = layout.textRect(o);
          const engine::HudNode* at = node;
          for (const engine::SceneObject* p = &o; !at && p; p = p->parent()) at = layout.find(p);
          const float scale = at ? std::min(at->scale.x, at->scale.y) : 1.0f;
          const float alpha = engine::CanvasGroup::effectiveAlpha(o);
          if (r.width > 0 && r.height > 0 && scale > 0.01f && !(at && at->covered)) {
            const glm::vec2 lo = screen.toWindow({r.x, r.y + r.height});
            const glm::vec2 hi = screen.toWindow({r.x + r.width, r.y});
            drawRich(list, t->text, t->color, t->fontSize * screen.scale * scale, lo, hi - lo,
                     alpha, true);
          }
        }
      },
      false);

  if (debug) {
    char line[160];
    std::snprintf(line, sizeof line, "<b>%.0f fps</b>  %.1f ms (worst %.1f)  %zu solids",
                  debug->fps, debug->frameMs, debug->worstMs, debug->items);
    const float px = 26.0f * screen.scale;
    const glm::vec2 lo{8 * screen.scale, screen.pixels.y * 0.5f - px};
    list.AddRectFilled(iv(lo), ImVec2(lo.x + px * 17, lo.y + px * 1.6f), rgba({0, 0, 0, 0.55f}),
                       px * 0.3f);
    drawRich(list, line, {0.6f, 1.0f, 0.6f, 1}, px, lo, {px * 17, px * 1.6f}, 1.0f, false);
  }
#ifndef NDEBUG
  {
    glm::vec2 lo, hi;
    debugToggleRect(screen, lo, hi);
    list.AddRectFilled(iv(lo), iv(hi), rgba({0, 0, 0, debug ? 0.6f : 0.3f}), (hi.y - lo.y) * 0.3f,
                       ImDrawFlags_RoundCornersTop);
    drawRich(list, "<b>F3</b>", {1, 1, 1, debug ? 1.0f : 0.6f}, (hi.y - lo.y) * 0.6f, lo, hi - lo,
             1.0f, false);
  }
#endif

  if (!notice_.empty() && time_ < noticeUntil_) {
    // Fades over its last half second.
    const float a = static_cast<float>(std::clamp((noticeUntil_ - time_) / 0.5, 0.0, 1.0));
    const float px = 34.0f * screen.scale;
    const glm::vec2 extent{std::min(screen.pixels.x - 16 * screen.scale, px * 22), px * 1.8f};
    const glm::vec2 lo{(screen.pixels.x - extent.x) * 0.5f, px * 0.6f};
    list.AddRectFilled(iv(lo), iv(lo + extent), rgba({0.55f, 0.08f, 0.08f, 0.85f * a}), px * 0.3f);
    drawRich(list, "<b>" + notice_ + "</b>", {1, 1, 1, 1}, px, lo, extent, a, true);
  }

  if (ad && ad->showing()) drawAd(list, *ad, screen);

  ImGui::Render();
  render(*ImGui::GetDrawData(), glm::ivec2(screen.pixels));
}

void HudRenderer::render(ImDrawData& data, glm::ivec2 pixels) {
  const Gl& gl = *gl_;
  // Its program and buffers, then a texture and a draw a command.
  counts_ = {0, 0, 2};
  gl.Viewport(0, 0, pixels.x, pixels.y);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_SCISSOR_TEST);
  const float w = static_cast<float>(pixels.x), h = static_cast<float>(pixels.y);
  const float proj[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
  gl.Uniform1i(uTexture_, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* cmds = data.CmdLists[n];
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(cmds->VtxBuffer.Size * sizeof(ImDrawVert)),
                  cmds->VtxBuffer.Data, GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(cmds->IdxBuffer.Size * sizeof(ImDrawIdx)),
                  cmds->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : cmds->CmdBuffer) {
      if (cmd.UserCallback) continue;
      const ImVec4 clip = cmd.ClipRect;
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      gl.Scissor(static_cast<GLint>(clip.x), static_cast<GLint>(h - clip.w),
                 static_cast<GLsizei>(clip.z - clip.x), static_cast<GLsizei>(clip.w - clip.y));
      gl.BindTexture(GL_TEXTURE_2D,
                     static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                      sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
      ++counts_.drawCalls;
      ++counts_.stateChanges;
      counts_.triangles += cmd.ElemCount / 3;
    }
  }
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindVertexArray(0);
}

}  // namespace orv::frontend
