/*
 * Lets the editor judge a walkthrough, list its beats and hold one of them on screen with its
 * findings marked. Text commands and the list's buttons lead to the same judge, show and back:
 * judge fills judged_, show takes one beat of it into held_, and back lets that go. The windows
 * and the marks share state: drawPanel and drawDetails record the free strip between them and the
 * hovered finding, and drawMarks reads these, so it should be called after both to match the
 * current frame.
 */
#include "frontend/EditorBeats.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/SceneObject.h"
#include "engine/camera/Camera.h"
#include "engine/input/ScreenSpace.h"
#include "engine/render/SceneDraw.h"
#include "frontend/EditorPanels.h"
#include "hud/HudLayout.h"

namespace fs = std::filesystem;

namespace orv::frontend {

namespace {

// What is wrong, in colours no scene of ours is drawn in: who or what the
// finding is about, and what causes it (what is in the way, the second of
// two HUD boxes on each other).
const ImU32 kWarning = IM_COL32(255, 70, 40, 255);
const ImU32 kCause = IM_COL32(255, 60, 220, 255);
// For the marks of the finding under the mouse in the details window; it wins over the other two.
const ImU32 kHighlight = IM_COL32(255, 255, 255, 255);

// Same colour with its alpha replaced by 60 of 255, so what lies under a marked box still shows
// through.
ImU32 fillOf(ImU32 colour) {
  return (colour & 0x00FFFFFFu) | (60u << IM_COL32_A_SHIFT);
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fs", s);
  return text;
}

std::string findingsCount(size_t n) {
  return std::to_string(n) + (n == 1 ? " finding" : " findings");
}

// "1.5s dialogue "Lena: Over here!"".
std::string beatLine(const editor::ReviewedBeat& b) {
  std::string line = seconds(b.time) + " " + b.kind;
  if (!b.text.empty()) line += " \"" + b.text + "\"";
  return line;
}

// The part after the last slash: "Level/Door" gives "Door", and a path without a slash comes back
// whole.
std::string lastName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A label on a dark plate, kept inside `lo`-`hi` (the shot between the
// editor's panels).
void label(ImDrawList& list, glm::vec2 at, const std::string& text, ImU32 colour,
           const ORV::HudScreen& screen, glm::vec2 lo, glm::vec2 hi) {
  ImFont* font = ImGui::GetFont();
  const float px = std::max(15.0f, 18.0f * screen.scale);
  const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
  const glm::vec2 pad(5, 3);
  // The inner max keeps the upper limit from falling below the lower one when the text is larger
  // than the free area; the label then starts at the area's upper left and runs over the far side.
  at = glm::clamp(at, lo + pad, glm::max(hi - glm::vec2(size.x, size.y) - pad, lo + pad));
  list.AddRectFilled(iv(at - pad), ImVec2(at.x + size.x + pad.x, at.y + size.y + pad.y),
                     IM_COL32(0, 0, 0, 200), 3);
  list.AddText(font, px, iv(at), colour, text.c_str());
}

}  // namespace

// review may be null: command and drawPanel test for it before they reach judge, and show needs a
// judged_ that only judge creates.
EditorBeats::EditorBeats(std::shared_ptr<editor::BeatReview> review, Report report,
                         EditorPanels& panels)
    : review_(std::move(review)), report_(std::move(report)), panels_(panels) {}

EditorBeats::~EditorBeats() = default;

// Runs the walkthrough through the review and replaces the previous result. A held beat was taken
// from that previous result, so it is let go first.
void EditorBeats::judge(const fs::path& script) {
  back();
  // The one judged is the one chosen in the list (a script of its own too).
  if (!listed_) {
    listed_ = true;
    scripts_ = review_->walkthroughs();
  }
  auto known = std::find(scripts_.begin(), scripts_.end(), script);
  // A script from outside the list is appended, so that chosen_ can point at it like at the
  // others.
  if (known == scripts_.end()) known = scripts_.insert(scripts_.end(), script);
  chosen_ = static_cast<int>(known - scripts_.begin());
  judged_ = std::make_unique<editor::Review>(review_->judge(script));
  size_t findings = 0;
  for (const auto& b : judged_->beats) findings += b.findings.size();
  const std::string name = script.filename().string();
  if (!judged_->error.empty())
    report_("judged " + name + ": " + judged_->error, true);
  else
    report_("judged " + name + ": " + std::to_string(judged_->beats.size()) + " beats, " +
                findingsCount(findings),
            false);
}

// Takes an index from 0, while the messages count from 1. If the beat cannot be held, the error is
// reported and the one held before stays.
void EditorBeats::show(size_t index) {
  if (!judged_) {
    report_("beat " + std::to_string(index + 1) + ": judge a walkthrough first", true);
    return;
  }
  std::string error;
  auto next = review_->hold(*judged_, index, error);
  if (!next) {
    report_("beat " + std::to_string(index + 1) + ": " + error, true);
    return;
  }
  // The replaced beat is parked in retired_ instead of being dropped here, since a click in
  // drawPanel brings us here in the middle of drawing a frame.
  retired_ = std::move(held_);
  held_ = std::move(next);
  heldIndex_ = index;
  // The old number pointed into the previous beat's findings and would highlight an unrelated
  // mark.
  highlighted_ = -1;
  scrollToShown_ = true;
  const editor::ReviewedBeat& b = held_->beat();
  std::string line = "beat " + std::to_string(index + 1) + " of " +
                     std::to_string(judged_->beats.size()) + " at " + beatLine(b) + ", shot at " +
                     seconds(b.judgedAt) + ": " + findingsCount(b.findings.size());
  for (size_t i = 0; i < b.findings.size(); ++i) line += (i ? "; " : ": ") + b.findings[i].message;
  report_(line, false);
}

void EditorBeats::back() {
  if (!held_) return;
  retired_ = std::move(held_);
  report_("back to the game", false);
}

// True means the words were meant for this class, even if they only led to an error message; false
// means they were not handled. Beyond the word itself, the word count has to fit as well.
bool EditorBeats::command(const std::vector<std::string>& w) {
  if (w.empty()) return false;
  if (w[0] == "back" && w.size() == 1) {
    back();
    return true;
  }
  if (w[0] != "review" && w[0] != "beat") return false;
  if (!review_) {
    report_(w[0] + ": no walkthroughs to review here", true);
    return true;
  }
  if (w[0] == "review" && w.size() == 2) {
    // A path, else a walkthrough of the game's by its file name.
    fs::path script = w[1];
    // Only the file names are compared, so a wrong folder in front still finds the game's
    // walkthrough. If several share the name, the last one listed is taken.
    if (!fs::exists(script))
      for (const fs::path& p : review_->walkthroughs())
        if (p.filename() == script.filename()) script = p;
    if (!fs::exists(script)) {
      report_("review: no walkthrough " + w[1], true);
      return true;
    }
    judge(script);
    return true;
  }
  if (w[0] == "beat" && w.size() == 2) {
    char* end = nullptr;
    const long n = std::strtol(w[1].c_str(), &end, 10);
    // The whole word has to be a number: "3x" leaves end at the x and is refused, and an empty
    // word parses as 0, which is below 1. No upper limit is tested here; that is left to show.
    if (!end || *end || n < 1) {
      report_("beat: takes the beat's number in the list, from 1", true);
      return true;
    }
    show(static_cast<size_t>(n - 1));
    return true;
  }
  return false;
}

// Draws the left window: the choice of walkthrough, the Judge button and the judged beats. Each
// early return needs its own End, as ImGui wants one for each Begin.
void EditorBeats::drawPanel(const ORV::HudScreen& screen, float fontScale, float top) {
  ImGui::SetNextWindowPos(ImVec2(8, top), ImGuiCond_Always);
  ImGui::SetNextWindowSize(
      ImVec2(screen.pixels.x * 0.3f, screen.pixels.y - top - 60 * screen.scale), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Beats", nullptr, ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale);
  // Where the free strip begins, for the labels drawMarks places; set before the early returns so
  // that it holds for them too.
  freeLeft_ = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() + 6;
  if (!review_) {
    ImGui::TextWrapped("Walkthroughs are judged in the desktop window only.");
    ImGui::End();
    return;
  }
  // The walkthroughs are fetched once, by whichever of judge and this panel comes first; later
  // additions on disk do not show up.
  if (!listed_) {
    listed_ = true;
    scripts_ = review_->walkthroughs();
  }
  const std::string current = chosen_ >= 0 && static_cast<size_t>(chosen_) < scripts_.size()
                                  ? scripts_[static_cast<size_t>(chosen_)].filename().string()
                                  : std::string("(none)");
  // A negative width tells ImGui to stop that far short of the right edge, which leaves room for
  // the Judge button and the gap before it.
  ImGui::SetNextItemWidth(-(ImGui::CalcTextSize("Judge").x + ImGui::GetStyle().FramePadding.x * 2 +
                            ImGui::GetStyle().ItemSpacing.x));
  // Choosing here only moves chosen_; the beats below stay those of the last judged script until
  // Judge is pressed.
  if (ImGui::BeginCombo("##walkthrough", current.c_str())) {
    for (size_t i = 0; i < scripts_.size(); ++i)
      if (ImGui::Selectable(scripts_[i].filename().string().c_str(),
                            static_cast<int>(i) == chosen_))
        chosen_ = static_cast<int>(i);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(scripts_.empty());
  // A negative chosen_ turns into a huge size_t, so this one comparison refuses it along with an
  // index past the end.
  if (ImGui::Button("Judge") && static_cast<size_t>(chosen_) < scripts_.size())
    judge(scripts_[static_cast<size_t>(chosen_)]);
  ImGui::EndDisabled();
  if (!judged_) {
    ImGui::TextWrapped(
        "Judge a walkthrough to list its beats (it plays headless, "
        "beside the game, which goes on as it was).");
    ImGui::End();
    return;
  }
  ImGui::TextDisabled("%s: %zu beats", judged_->script.filename().string().c_str(),
                      judged_->beats.size());
  if (!judged_->error.empty())
    ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "%s", judged_->error.c_str());
  ImGui::Checkbox("only beats with findings", &onlyFindings_);
  ImGui::Separator();
  ImGui::BeginChild("##beats");
  for (size_t i = 0; i < judged_->beats.size(); ++i) {
    const editor::ReviewedBeat& b = judged_->beats[i];
    // Rows are skipped, not renumbered: the number shown stays the one the beat command takes.
    if (onlyFindings_ && b.findings.empty()) continue;
    ImGui::PushID(static_cast<int>(i));
    const bool bad = !b.findings.empty();
    if (bad) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.55f, 0.45f, 1));
    std::string row = std::to_string(i + 1) + ". " + beatLine(b);
    if (bad) row += "  (" + findingsCount(b.findings.size()) + ")";
    // show changes held_ but not judged_, so b remains valid for the rest of the row.
    if (ImGui::Selectable(row.c_str(), held_ && heldIndex_ == i)) show(i);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", row.c_str());
    // Scrolls once after a beat is shown, then leaves the list to the user. If the filter hides
    // that row, the request waits until the row is drawn again.
    if (scrollToShown_ && held_ && heldIndex_ == i) {
      ImGui::SetScrollHereY();
      scrollToShown_ = false;
    }
    if (bad) ImGui::PopStyleColor();
    ImGui::Indent();
    for (const std::string& l : b.lines) ImGui::TextDisabled("line: %s", l.c_str());
    for (const std::string& h : b.hints) ImGui::TextDisabled("hint: %s", h.c_str());
    for (const std::string& p : b.panels) ImGui::TextDisabled("panel: %s", p.c_str());
    for (const editor::BeatFinding& f : b.findings)
      ImGui::TextColored(ImVec4(1, 0.55f, 0.45f, 1), "! %s", f.message.c_str());
    ImGui::Unindent();
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::End();
}

// Draws the right window for the held beat, and with it sets freeRight_ and highlighted_ for
// drawMarks.
void EditorBeats::drawDetails(const ORV::HudScreen& screen, float fontScale, float top) {
  if (!held_) return;
  const editor::ReviewedBeat& b = held_->beat();
  const float width = screen.pixels.x * 0.3f;
  ImGui::SetNextWindowPos(ImVec2(screen.pixels.x - width - 8, top), ImGuiCond_Always);
  // A height of 0 lets ImGui fit the window to its content.
  ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Beat", nullptr, ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale);
  freeRight_ = ImGui::GetWindowPos().x - 6;
  ImGui::TextWrapped("%zu. %s", heldIndex_ + 1, beatLine(b).c_str());
  ImGui::TextDisabled("the shot as judged at %s%s", seconds(b.judgedAt).c_str(),
                      !b.hasShot   ? " (the HUD alone)"
                      : b.replaced ? " (as the next came: the shot alone)"
                                   : "");
  for (const std::string& l : b.lines) ImGui::TextWrapped("line: %s", l.c_str());
  for (const std::string& h : b.hints) ImGui::TextWrapped("hint: %s", h.c_str());
  for (const std::string& p : b.panels) ImGui::TextWrapped("panel: %s", p.c_str());
  ImGui::Separator();
  if (b.findings.empty()) ImGui::TextDisabled("no findings");
  // Cleared on each draw and set again only by the row under the mouse, so the highlight ends when
  // the mouse leaves.
  highlighted_ = -1;
  for (size_t i = 0; i < b.findings.size(); ++i) {
    const editor::BeatFinding& f = b.findings[i];
    std::string aspects;
    for (const std::string& a : f.aspects) aspects += (aspects.empty() ? "" : ", ") + a;
    ImGui::TextColored(ImVec4(1, 0.55f, 0.45f, 1), "%zu. %s", i + 1, f.message.c_str());
    if (ImGui::IsItemHovered()) highlighted_ = static_cast<int>(i);
    ImGui::TextDisabled("   %s, at %s", f.fault.c_str(), aspects.c_str());
  }
  // Kept after the last use of b, because back empties held_, where b came from.
  if (ImGui::Button("Back to the game")) back();
  ImGui::End();
}

void EditorBeats::drawMarks(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                            const engine::Camera* camera, const ORV::HudLayout& layout,
                            float top) const {
  if (!held_) return;
  // The outlines under the editor's windows, their labels over everything.
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  ImDrawList& labels = *ImGui::GetForegroundDrawList();
  const glm::vec2 pixels = screen.pixels;
  // freeRight_ is capped at the window's width, so labels stay inside even if it lies beyond the
  // right edge.
  const glm::vec2 freeLo(freeLeft_, top), freeHi(std::min(freeRight_, pixels.x), pixels.y);
  const float thick = std::max(2.0f, 2.5f * screen.scale);
  engine::CameraView view;
  if (camera) {
    view = engine::CameraView::of(*camera, pixels);
    // The marks are drawn over this window, so the projection takes its shape; a window of no
    // height falls back to 1 to avoid dividing by zero.
    view.aspect = pixels.y > 0 ? pixels.x / pixels.y : 1.0f;
  }
  // Flips y, as worldToScreen counts from the bottom and ImGui from the top. out is written even
  // when the result is false, which means the point is not beyond the near plane.
  auto toWindow = [&](glm::vec3 world, glm::vec2& out) {
    const glm::vec3 s = engine::worldToScreen(view, world);
    out = {s.x, pixels.y - s.y};
    return s.z > view.nearClipPlane;
  };

  // One mark for each thing marked, however many findings point at it:
  // its label numbers them all.
  struct Marked {
    const editor::BeatMark* mark;
    std::string numbers;
    bool subject = false, highlighted = false;
  };
  std::vector<Marked> marks;
  const auto& findings = held_->beat().findings;
  for (size_t i = 0; i < findings.size(); ++i)
    for (size_t k = 0; k < findings[i].marks.size(); ++k) {
      const editor::BeatMark& m = findings[i].marks[k];
      // Things with an object are the same if the object is; those without one are compared by
      // their box. The kind must match in both cases.
      auto same = std::find_if(marks.begin(), marks.end(), [&](const Marked& d) {
        return d.mark->kind == m.kind &&
               (m.object ? d.mark->object == m.object : d.mark->lo == m.lo && d.mark->hi == m.hi);
      });
      if (same == marks.end()) same = marks.insert(marks.end(), Marked{&m, {}});
      // A thing that findings 1 and 3 both point at is labelled "1, 3".
      same->numbers += (same->numbers.empty() ? "" : ", ") + std::to_string(i + 1);
      // A finding's first mark is its subject and the later ones are causes. A thing that is the
      // subject of one finding keeps that colour even where another names it as a cause.
      same->subject = same->subject || k == 0;
      same->highlighted = same->highlighted || highlighted_ == static_cast<int>(i);
    }

  for (const Marked& d : marks) {
    const editor::BeatMark& m = *d.mark;
    const ImU32 colour = d.highlighted ? kHighlight : d.subject ? kWarning : kCause;
    const std::string text =
        d.numbers + ". " + m.role + (m.path.empty() ? std::string() : " " + lastName(m.path));
    if (m.kind != editor::BeatMark::Kind::Object) {
      // A box on the screen: the HUD element as laid out on this window,
      // else where it stood when judged.
      glm::vec2 lo = m.lo * pixels, hi = m.hi * pixels;
      if (const ORV::HudNode* n = m.object ? layout.find(m.object) : nullptr) {
        // The corners are sorted after the conversion, because the canvas and the window have
        // opposite y directions and lo must be the upper left.
        const glm::vec2 a = screen.toWindow({n->rect.x, n->rect.y});
        const glm::vec2 b =
            screen.toWindow({n->rect.x + n->rect.width, n->rect.y + n->rect.height});
        lo = glm::min(a, b);
        hi = glm::max(a, b);
      }
      list.AddRectFilled(iv(lo), iv(hi), fillOf(colour));
      list.AddRect(iv(lo), iv(hi), colour, 0, 0, thick);
      label(labels, {lo.x, hi.y + 4}, text, colour, screen, freeLo, freeHi);
      continue;
    }
    // Without a camera there is no projection for a world object, and without the object there is
    // nothing to locate; boxes on the screen were handled above.
    if (!camera || !m.object) continue;
    // Everything drawn for the object, in one box.
    bool drawn = false;
    engine::ItemBounds all;
    for (const engine::DrawItem& item : frame.items.items())
      if (item.source && (item.source == m.object || item.source->isDescendantOf(m.object))) {
        // The first item sets the box and later ones widen it; starting from a default box could
        // pull in a point the object does not cover.
        const engine::ItemBounds b = engine::boundsOf(item);
        all.min = drawn ? glm::min(all.min, b.min) : b.min;
        all.max = drawn ? glm::max(all.max, b.max) : b.max;
        drawn = true;
      }
    // An object with nothing drawn shrinks to a point at its position, which still gives the label
    // or the arrow a place.
    if (!drawn) all.min = all.max = m.object->position();
    glm::vec2 at[8], lo(1e9f), hi(-1e9f);
    bool front = true;
    for (int c = 0; c < 8; ++c) {
      // The bits of c choose the corner: 1 for x, 2 for y, 4 for z. Corner 5 has the largest x and
      // z and the smallest y.
      const glm::vec3 corner{c & 1 ? all.max.x : all.min.x, c & 2 ? all.max.y : all.min.y,
                             c & 4 ? all.max.z : all.min.z};
      // toWindow stands first so that it still runs once front is false; the other way round, the
      // short circuit would leave at[c] unset.
      front = toWindow(corner, at[c]) && front;
      lo = glm::min(lo, at[c]);
      hi = glm::max(hi, at[c]);
    }
    // The box is drawn only if its eight corners lie beyond the near plane and its outline touches
    // the window. A corner behind the camera would project to a misleading place, so such an
    // object gets the arrow.
    if (front && hi.x >= 0 && hi.y >= 0 && lo.x <= pixels.x && lo.y <= pixels.y) {
      // Each corner is joined to those with one more bit set, which draws the 12 edges once each:
      // corner 0 starts three, corner 7 none.
      for (int c = 0; c < 8; ++c)
        for (int bit : {1, 2, 4})
          if (!(c & bit)) list.AddLine(iv(at[c]), iv(at[c | bit]), colour, thick);
      label(labels, {lo.x, lo.y - 30 * screen.scale}, text, colour, screen, freeLo, freeHi);
      continue;
    }
    // Out of the shot: an arrow at the screen's edge, towards it.
    const glm::vec3 centre = (all.min + all.max) * 0.5f;
    const glm::vec3 local = glm::vec3(view.view * glm::vec4(centre, 1.0f));
    glm::vec2 dir(local.x, -local.y);  // camera space has y up, the window down
    // Straight ahead or straight behind there is no sideways direction and normalize would divide
    // by zero, so the arrow points down.
    if (glm::length(dir) < 1e-4f) dir = {0, 1};
    dir = glm::normalize(dir);
    const glm::vec2 mid = pixels * 0.5f;
    // The distance from the middle to the nearer border, 40 pixels inside it. In a 1280 by 720
    // window with dir (0.6, 0.8), that is the smaller of 600 / 0.6 = 1000 and 320 / 0.8 = 400, so
    // the tip lands at (880, 680). A component near 0 never meets its border and drops out as 1e9.
    const float reach = std::min(std::abs(dir.x) > 1e-4f ? (mid.x - 40) / std::abs(dir.x) : 1e9f,
                                 std::abs(dir.y) > 1e-4f ? (mid.y - 40) / std::abs(dir.y) : 1e9f);
    const glm::vec2 tip = mid + dir * reach;
    const glm::vec2 side(-dir.y, dir.x);
    const float size = 18 * std::max(1.0f, screen.scale);
    list.AddTriangleFilled(iv(tip), iv(tip - dir * size + side * size * 0.6f),
                           iv(tip - dir * size - side * size * 0.6f), colour);
    list.AddLine(iv(tip - dir * size), iv(tip - dir * size * 3.0f), colour, thick);
    // Set back behind the arrow's tail, towards the middle, so that the text does not cover the
    // arrow.
    label(labels, tip - dir * size * 3.5f - glm::vec2(60, 10) * screen.scale,
          text + " (out of the shot)", colour, screen, freeLo, freeHi);
  }
}

}  // namespace orv::frontend
