#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/BeatReview.h"

namespace engine {
class Camera;
struct SceneFrame;
}  // namespace engine

namespace ORV {
struct HudScreen;
class HudLayout;
}  // namespace ORV

namespace orv::frontend {

// The editor's Beats panel: a walkthrough judged by the director, its beats
// listed (time, kind, text, what was up on the screen, findings), and one
// beat shown in place of the game: its shot drawn from an engine held at
// that moment, with the findings' marks over it, until "Back to the game".
class EditorPanels;

class EditorBeats {
 public:
  using Report = std::function<void(const std::string& text, bool bad)>;
  // `review` may be null (the browser): the panel says there is none. Each
  // panel drawn is noted in `panels`.
  EditorBeats(std::shared_ptr<editor::BeatReview> review, Report report, EditorPanels& panels);
  ~EditorBeats();

  // The panel, in the left column under the toolbar.
  void drawPanel(const ORV::HudScreen& screen, float fontScale, float top);
  // The shown beat's lines, hints, panels and findings, in the right column.
  void drawDetails(const ORV::HudScreen& screen, float fontScale, float top);
  // The findings' marks over the shown beat's frame: outlines, boxes,
  // arrows to what is out of the shot, each with its label.
  // Labels stay below `top`, the toolbar's bottom.
  void drawMarks(const ORV::HudScreen& screen, const engine::SceneFrame& frame,
                 const engine::Camera* camera, const ORV::HudLayout& layout, float top) const;

  // The beat shown in place of the game, if any.
  editor::HeldBeat* shown() const { return held_.get(); }
  // Lets go of a beat no longer shown: the frame that was drawing it when
  // it was left may still have used its engine, the next one does not.
  // Once a frame, before the panels.
  void settle() {
    retired_.reset();
    freeLeft_ = 0;
    freeRight_ = 1e9f;
  }

  // An input line's words ("review FILE", "beat N", "back"); false when it
  // is none of these.
  bool command(const std::vector<std::string>& words);

 private:
  void judge(const std::filesystem::path& script);
  void show(size_t index);
  void back();

  std::shared_ptr<editor::BeatReview> review_;
  Report report_;
  EditorPanels& panels_;
  std::vector<std::filesystem::path> scripts_;
  bool listed_ = false;
  int chosen_ = 0;
  bool onlyFindings_ = false;
  std::unique_ptr<editor::Review> judged_;
  std::unique_ptr<editor::HeldBeat> held_, retired_;
  size_t heldIndex_ = 0;
  bool scrollToShown_ = false;  // the list brings a beat just shown into view
  int highlighted_ = -1;        // the finding under the mouse in the details
  // The shot's width between the panels this frame, where labels go.
  float freeLeft_ = 0, freeRight_ = 1e9f;
};

}  // namespace orv::frontend
