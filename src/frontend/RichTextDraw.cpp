/*
 * Sets styled text into a Dear ImGui draw list. The parsed spans are cut into words, runs of
 * blanks and line breaks, which are measured in their own face and size, gathered into wrapped
 * lines and drawn centred. The lines point into the list of pieces, so that list must be complete
 * before wrapping starts and stay unchanged until drawing ends. A separate helper shrinks text of
 * a single style to fit a box.
 */
#include "frontend/RichTextDraw.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "engine/render/RichText.h"
#include "frontend/HudDraw.h"
#include "frontend/HudFonts.h"

namespace orv::frontend {

namespace {

// A line break carries no text and keeps its width of 0.
struct Piece {
  std::string text;
  glm::vec4 color;
  float px;
  bool bold, italic, space, newline;
  float width = 0;
};

}  // namespace

float fittingSize(ImFont* font, const char* text, float size, float width, float height) {
  const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
  // Width grows in step with the font size, so one division is enough: text 300 wide at size 30
  // fits a width of 200 at size 20.
  if (w > width && w > 0) size *= width / w;
  return std::min(size, height);
}

void drawRichText(ImDrawList& list, const HudFonts& fonts, const std::string& rich, glm::vec4 color,
                  float size, glm::vec2 topLeft, glm::vec2 extent, float alpha, bool shadow) {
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
        ImFont* font = fonts.face(p.bold);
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
    // Only a word can wrap. In an extent of 100, a line of 60, a blank of 5 and a word of 50 come
    // to 115, so the word moves down, the blank is dropped and the line is centred as 60 wide.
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
        ImFont* font = fonts.face(p->bold);
        const float baseline = y + l.height - p->px * 0.25f;
        const glm::vec2 at{x, baseline - p->px};
        // The slant below starts from this vertex, so the shadow and the second bold pass lean
        // along with the glyphs.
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
        if (p->bold && !fonts.bold)
          list.AddText(font, p->px, ImVec2(at.x + p->px * 0.04f, at.y), rgba(c), b, e);
        // A vertex 10 pixels above the baseline moves 2 to the right; one below it moves left.
        if (p->italic)
          for (int v = start; v < list.VtxBuffer.Size; ++v)
            list.VtxBuffer[v].pos.x += (baseline - list.VtxBuffer[v].pos.y) * 0.2f;
      }
      x += p->width;
    }
    y += l.height;
  }
}

}  // namespace orv::frontend
