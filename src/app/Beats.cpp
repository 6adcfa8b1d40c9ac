#include "app/Beats.h"

#include <algorithm>

#include "app/Options.h"
#include "app/WalkthroughRun.h"
#include "direct/Director.h"
#include "direct/Walkthrough.h"
#include "engine/ClassWide.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "flow/UI_Manager.h"
#include "hud/FrameReport.h"
#include "hud/HudLayout.h"
#include "story/DialogueManager.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// The last subtitle the run logged: one is up while a Text still shows it.
struct Subtitles {
  std::string last;
};

void watchSubtitles(engine::Engine& engine, const std::shared_ptr<Subtitles>& subtitles) {
  engine.log().addSink([subtitles](engine::LogLevel level, const std::string& line) {
    static constexpr std::string_view kSubtitle = "subtitle: ";
    if (level == engine::LogLevel::Info && line.rfind(kSubtitle, 0) == 0)
      subtitles->last = line.substr(kSubtitle.size());
  });
}

// The dialogue's and subtitles' lines, the hint and the panels on the screen.
void upOnScreen(engine::Engine& engine, const Subtitles& subtitles, editor::ReviewedBeat& out) {
  ORV::HudLayout hud;
  hud.build(engine, ORV::HudScreen::forWindow({1280, 720}).canvas);
  // Up: active, and seen where it is laid out on the HUD.
  const auto shown = [&](const engine::SceneObject* o) {
    if (!o || o->destroying() || !o->activeInHierarchy()) return false;
    const ORV::HudNode* n = hud.find(o);
    return !n || ORV::hudShows(*n, hud.canvas());
  };
  const auto textOf = [](const engine::Text* t) {
    return t ? engine::Text::stripRichText(t->text) : std::string();
  };
  if (const auto* dm = engine.findObjectOfType<ORV::DialogueManager>();
      dm && shown(dm->dialoguePanel.get()))
    if (std::string line = textOf(dm->dialogueText.get()); !line.empty())
      out.lines.push_back(std::move(line));
  if (!subtitles.last.empty())
    for (const engine::Text* t : engine.findObjectsOfType<engine::Text>())
      if (shown(&t->object()) && textOf(t) == subtitles.last) {
        out.lines.push_back(subtitles.last);
        break;
      }
  const auto* ui = engine.findObjectOfType<ORV::UI_Manager>();
  if (!ui) return;
  if (shown(ui->hintPanel.get()))
    if (std::string hint = textOf(ui->hintText.get()); !hint.empty())
      out.hints.push_back(std::move(hint));
  for (const auto* panel : {&ui->pausePanel, &ui->completePanel, &ui->failPanel, &ui->loadingPanel,
                            &ui->endingPanel, &ui->rewardNotAvailableDialogue})
    if (shown(panel->get())) out.panels.push_back((*panel)->name());
}

// A judged beat as the editor lists it; `live` keeps the marks' objects (of
// an engine that goes on standing at the beat).
editor::ReviewedBeat reviewed(const direct::JudgedBeat& judged, engine::Engine& engine,
                              const Subtitles& subtitles, bool live) {
  editor::ReviewedBeat b;
  b.time = judged.beat.time;
  b.judgedAt = engine.time().realtime;
  b.step = judged.step;
  b.kind = direct::beatName(judged.beat.kind);
  b.text = judged.beat.text;
  b.replaced = judged.beat.replaced;
  if (judged.view) {
    b.hasShot = true;
    b.shot = *judged.view;
  }
  for (const direct::Finding& f : judged.findings) {
    editor::BeatFinding out{direct::faultName(f.fault), f.message, f.aspects, {}};
    for (const direct::Mark& m : f.marks) {
      editor::BeatMark mark;
      mark.kind = m.kind == direct::Mark::Kind::Object ? editor::BeatMark::Kind::Object
                  : m.kind == direct::Mark::Kind::Hud  ? editor::BeatMark::Kind::Hud
                                                       : editor::BeatMark::Kind::Box;
      mark.role = m.role;
      if (m.object) mark.path = m.object->path();
      if (live) mark.object = m.object;
      mark.lo = m.lo;
      mark.hi = m.hi;
      out.marks.push_back(std::move(mark));
    }
    b.findings.push_back(std::move(out));
  }
  upOnScreen(engine, subtitles, b);
  return b;
}

bool sameBeat(const editor::ReviewedBeat& a, const editor::ReviewedBeat& b) {
  return a.step == b.step && a.kind == b.kind && a.text == b.text && a.time == b.time;
}

class Held final : public editor::HeldBeat {
 public:
  ~Held() override {
    // The replay's engine goes with its own class-wide values in place.
    engine::ClassWide::Scope in(values_);
    run_.reset();
  }
  const editor::ReviewedBeat& beat() const override { return beat_; }
  void within(const std::function<void(engine::Engine&)>& work) override {
    engine::ClassWide::Scope in(values_);
    work(run_->engine());
  }

  engine::ClassWide::Set values_;
  std::unique_ptr<WalkthroughRun> run_;
  editor::ReviewedBeat beat_;
};

class Review final : public editor::BeatReview {
 public:
  Review(fs::path scenesDir, uint64_t seed) : scenesDir_(std::move(scenesDir)), seed_(seed) {}

  std::vector<fs::path> walkthroughs() const override {
    RunOptions where;
    where.scenesDir = scenesDir_;
    return direct::walkthroughsIn(where.contentDir() / "input");
  }

  editor::Review judge(const fs::path& script) override {
    editor::Review review;
    review.script = script;
    // The game's class-wide values (its managers, the current engine) stay
    // as they are while this run has its own.
    engine::ClassWide::Set values;
    engine::ClassWide::Scope in(values);
    WalkthroughRun run;
    const bool opened = run.open(scenesDir_, seed_, script, review.error);
    review.level = run.header().level;
    if (!opened) return review;
    auto subtitles = std::make_shared<Subtitles>();
    watchSubtitles(run.engine(), subtitles);
    run.director().onJudged = [&](const direct::JudgedBeat& judged) {
      review.beats.push_back(reviewed(judged, run.engine(), *subtitles, false));
    };
    while (run.step()) {
    }
    review.error = run.finish();
    // Told in the order they came, as `orv direct` tells them.
    std::stable_sort(review.beats.begin(), review.beats.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return review;
  }

  // Plays the script again to the step `wanted` was judged at, and stops
  // there, the director's judgement of it made again on this engine.
  bool replay(Held& held, const editor::Review& review, const editor::ReviewedBeat& wanted,
              std::string& error) {
    held.run_ = std::make_unique<WalkthroughRun>();
    WalkthroughRun& run = *held.run_;
    if (!run.open(scenesDir_, seed_, review.script, error)) return false;
    auto subtitles = std::make_shared<Subtitles>();
    watchSubtitles(run.engine(), subtitles);
    bool found = false;
    run.director().onJudged = [&](const direct::JudgedBeat& judged) {
      if (found) return;
      editor::ReviewedBeat b = reviewed(judged, run.engine(), *subtitles, true);
      if (!sameBeat(b, wanted)) return;
      held.beat_ = std::move(b);
      found = true;
    };
    while (!found && run.step()) {
    }
    // The beats still waiting at the end are judged there.
    if (!found) run.director().finish();
    run.director().onJudged = nullptr;
    return found;
  }

  std::unique_ptr<editor::HeldBeat> hold(const editor::Review& review, size_t index,
                                         std::string& error) override {
    if (index >= review.beats.size()) {
      error = "no beat " + std::to_string(index + 1) + " in " + review.script.filename().string();
      return nullptr;
    }
    auto held = std::make_unique<Held>();
    bool reached = false;
    {
      engine::ClassWide::Scope in(held->values_);
      reached = replay(*held, review, review.beats[index], error);
    }
    // One that did not get there goes with its own values in place.
    if (!reached) {
      if (error.empty())
        error = "the replay of " + review.script.filename().string() + " did not reach beat " +
                std::to_string(index + 1);
      return nullptr;
    }
    return held;
  }

 private:
  fs::path scenesDir_;
  uint64_t seed_;
};

}  // namespace

std::shared_ptr<editor::BeatReview> makeBeatReview(const fs::path& scenesDir, uint64_t seed) {
  return std::make_shared<Review>(scenesDir, seed);
}

}  // namespace orv
