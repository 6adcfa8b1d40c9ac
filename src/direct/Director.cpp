/*
 * Watches a running game and judges the camera's shot at each story beat. Beats come from two
 * sources: lines the engine logs, queued by a log sink, and changes of state found by polling the
 * scene after each step. Each beat waits in pending_ until the camera stops blending or its time
 * limit passes, then is judged and moved to judged_. afterStep has to follow every engine step,
 * and a final finish judges what still waits and puts the results in order of time.
 */
#include "direct/Director.h"

#include <algorithm>
#include <mutex>

#include "engine/Engine.h"
#include "engine/camera/CameraBrain.h"
#include "flow/UI_Manager.h"
#include "hud/DrawBudgetCheck.h"
#include "minigames/ChangePoseTask.h"
#include "minigames/TapRace.h"
#include "minigames/The321Sequence.h"
#include "minigames/ThrowGame.h"
#include "story/CinematicFocus.h"
#include "story/DialogueManager.h"
#include "story/DialogueTrigger.h"
#include "story/TimelineEvents.h"

using ORV::ChangePoseTask;
using ORV::CinematicFocus;
using ORV::DialogueClass;
using ORV::DialogueManager;
using ORV::DialogueTrigger;
using ORV::TapRace;
using ORV::The321Sequence;
using ORV::ThrowGame;

namespace direct {

namespace {

// The shape of a phone's screen held sideways, among the judged aspects.
constexpr const char* kPhoneAspect = "19.5:9";

// Null and an object already being destroyed both count as inactive, so callers need no checks of
// their own.
bool active(const engine::SceneObject* o) {
  return o && !o->destroying() && o->activeInHierarchy();
}

// Takes references to objects and to components alike; for a component, the object it sits on is
// asked. An empty reference is inactive.
template <class T>
bool active(const engine::Ref<T>& r) {
  if (!r.get()) return false;
  if constexpr (std::is_same_v<T, engine::SceneObject>)
    return active(r.get());
  else
    return active(&r->object());
}

}  // namespace

// The story lines of the log, as they come (the log may call from a
// service's thread; the director reads them after the step).
struct Director::Lines {
  std::mutex mutex;
  std::vector<std::pair<BeatKind, std::string>> queue;
};

Director::Director(engine::Engine& engine) : engine_(engine), lines_(std::make_shared<Lines>()) {
  // The sink holds the queue, not the director, so it may outlive it.
  engine.log().addSink([lines = lines_](engine::LogLevel level, const std::string& line) {
    if (level != engine::LogLevel::Info) return;
    static const std::pair<const char*, BeatKind> kBeats[] = {{"dialogue: ", BeatKind::Dialogue},
                                                              {"subtitle: ", BeatKind::Subtitle},
                                                              {"hint: ", BeatKind::Hint}};
    for (const auto& [prefix, kind] : kBeats)
      if (line.rfind(prefix, 0) == 0) {
        std::lock_guard lock(lines->mutex);
        lines->queue.emplace_back(kind, line.substr(std::char_traits<char>::length(prefix)));
      }
  });
}

Director::~Director() = default;

// Free play is what remains when nothing else holds the screen: the player exists, the controls
// are shown, and no panel, dialogue line, timeline or focus camera is active. One of these is
// enough to end it.
bool Director::inPlay() const {
  const auto* ui = engine_.findObjectOfType<ORV::UI_Manager>();
  if (!ui || !engine_.findWithTag("Player")) return false;
  // Controls that are still fading in do not count yet; the margin below 1 allows for a fade that
  // stops just short.
  if (!ui->PlayerControls.get() || ui->PlayerControls->alpha < 0.99f) return false;
  for (const auto* panel : {&ui->pausePanel, &ui->completePanel, &ui->failPanel, &ui->loadingPanel})
    if (active(*panel)) return false;
  if (const auto* dm = engine_.findObjectOfType<DialogueManager>(); dm && dm->currentLine())
    return false;
  for (auto* t : engine_.findObjectsOfType<ORV::TimelineEvents>())
    if (t->isActiveAndEnabled()) return false;
  for (auto* f : engine_.findObjectsOfType<CinematicFocus>())
    if (f->virtualCamera.get() && f->virtualCamera->live()) return false;
  return true;
}

void Director::begin(Beat beat) {
  // A new line, subtitle, hint or focus replaces the one before: judge that
  // first.
  if (beat.kind == BeatKind::Dialogue || beat.kind == BeatKind::Subtitle ||
      beat.kind == BeatKind::Hint || beat.kind == BeatKind::Focus)
    for (Pending& p : pending_)
      if (p.beat.kind == beat.kind) {
        // Set before judging, because judge receives the beat and sees the flag with it.
        p.beat.replaced = true;
        judgeNow(p);
      }
  // judgeNow only marks a beat with a negative due time, as its callers are looping over pending_;
  // the marked ones are removed here.
  pending_.erase(
      std::remove_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.due < 0; }),
      pending_.end());
  const double due = beat.time + kSettle;
  Pending p{std::move(beat), due, {}};
  // Remembers the camera active as the beat begins, so that judgeNow can ask for its view even
  // when another has taken over by then. With no brain, or an overridden one, `staged` stays
  // empty.
  if (const auto* brain = engine_.findObjectOfType<engine::CameraBrain>();
      brain && !brain->overridden())
    p.staged.reset(brain->activeCamera());
  pending_.push_back(std::move(p));
}

void Director::judgeNow(Pending& p) {
  // Gathered afresh for each beat, since judge reads the scene from frame_. When stagedView yields
  // nothing, judge is given a null view.
  engine::gatherScene(engine_, frame_, false);
  const auto view = stagedView(engine_, p.staged.get());
  JudgedBeat judged{p.beat,
                    judge(engine_, frame_, view ? &*view : nullptr, p.beat),
                    {},
                    engine_.time().frame,
                    view};
  // The frame the window draws (the main camera's), on a phone's screen.
  judged.counts = ORV::countPhoneFrame(engine_, frame_, phoneHud_);
  // One finding for each limit exceeded, listed under the phone aspect alone because only that
  // frame was counted.
  for (std::string& over : engine::overBudget(judged.counts))
    judged.findings.push_back({Fault::DrawBudget, std::move(over), {kPhoneAspect}, {}});
  // Called as soon as a beat is judged, so listeners hear beats in the order they settle, not the
  // sorted order finish leaves. It must run before the move below empties `judged`.
  if (onJudged) onJudged(judged);
  judged_.push_back(std::move(judged));
  p.due = -1;  // done
}

void Director::poll(double now) {
  // A state that came on (or went off) since the last frame.
  const auto changed = [&](const void* key, bool on) {
    // The key is an address used purely as an identity. A state seen as off, on, on, off returns
    // 0, 1, 0, -1, and one already on when first seen returns 1. Each call stores the new state,
    // so asking twice for one key in the same poll would lose the change.
    auto it =
        std::find_if(seen_.begin(), seen_.end(), [&](const auto& s) { return s.first == key; });
    if (it == seen_.end()) {
      seen_.emplace_back(key, on);
      return on ? 1 : 0;
    }
    const int change = on == it->second ? 0 : on ? 1 : -1;
    it->second = on;
    return change;
  };
  const auto beat = [&](BeatKind kind, std::string text, const engine::SceneObject* subject) {
    Beat b;
    b.kind = kind;
    b.time = now;
    b.text = std::move(text);
    b.subject = subject;
    begin(std::move(b));
  };
  for (auto* f : engine_.findObjectsOfType<CinematicFocus>()) {
    const engine::VirtualCamera* cam = f->virtualCamera.get();
    // The camera is known to exist inside this branch, because the state is on only when it does.
    // The subject is what it looks at, or what it follows when it looks at nothing.
    if (changed(f, cam && cam->live()) == 1)
      beat(BeatKind::Focus, f->object().name(),
           cam->lookAt.get() ? cam->lookAt.get() : cam->follow.get());
  }
  const auto countdown = [&](const engine::Component* owner,
                             const std::vector<engine::Ref<engine::SceneObject>>& entries) {
    const bool on = !entries.empty() && active(entries.front());
    // Keyed by the list rather than its owner: a TapRace is itself the key of its game state
    // below, and sharing one key would mix the two up.
    if (changed(&entries, on) == 1) beat(BeatKind::Countdown, owner->object().name(), nullptr);
  };
  const auto game = [&](const engine::Component* c, bool on) {
    const int change = changed(c, on);
    if (change != 0)
      beat(change > 0 ? BeatKind::GameStart : BeatKind::GameEnd,
           c->typeName() + " " + c->object().name(), nullptr);
  };
  for (auto* r : engine_.findObjectsOfType<TapRace>()) {
    countdown(r, r->manualActivation);
    game(r, active(r->taptapBtns));
  }
  for (auto* s : engine_.findObjectsOfType<The321Sequence>()) countdown(s, s->manualActivation);
  for (auto* t : engine_.findObjectsOfType<ThrowGame>())
    game(t, t->isActiveAndEnabled() && active(t->shootBtn));
  for (auto* p : engine_.findObjectsOfType<ChangePoseTask>())
    game(p, p->isActiveAndEnabled() && (active(p->confirmPoseBtn) || active(p->takePhotoBtn) ||
                                        std::any_of(p->PoseButtons.begin(), p->PoseButtons.end(),
                                                    [](const auto& b) { return active(b); })));
  if (const auto* ui = engine_.findObjectOfType<ORV::UI_Manager>()) {
    if (changed(&ui->completePanel, active(ui->completePanel)) == 1)
      beat(BeatKind::Complete, "level complete", nullptr);
    if (changed(&ui->failPanel, active(ui->failPanel)) == 1)
      beat(BeatKind::Fail, "level failed", nullptr);
  }
  if (inPlay()) {
    // The tolerance absorbs rounding in the summed time: 12.9999999999 counts as 13, where an
    // exact test would put the sample off by a step.
    if (now + 1e-9 >= nextSample_) {
      beat(BeatKind::Play, "", engine_.findWithTag("Player"));
      nextSample_ = now + kPlaySample;
    }
  } else {
    // Free play's first sample comes a second into it.
    nextSample_ = now + kPlaySample;
  }
}

void Director::afterStep() {
  const double now = engine_.time().realtime;
  std::vector<std::pair<BeatKind, std::string>> lines;
  {
    // Takes the whole queue at once and lets go of the lock before any beat begins, so another
    // thread can log while beats are judged.
    std::lock_guard lock(lines_->mutex);
    lines.swap(lines_->queue);
  }
  for (auto& [kind, text] : lines) {
    Beat b;
    b.kind = kind;
    b.time = now;
    b.text = text;
    if (kind == BeatKind::Dialogue) {
      // Stays null when the trigger is neither the player's nor tied to an AI; speakerOf then has
      // just the text to go by.
      const engine::SceneObject* said = nullptr;
      const auto* dm = engine_.findObjectOfType<DialogueManager>();
      if (const auto* t = dynamic_cast<const DialogueTrigger*>(DialogueManager::dlgTrigger.get())) {
        if (t->isPlayer)
          said = engine_.findWithTag("Player");
        else if (t->AI.get())
          said = &t->AI->object();
      }
      b.subject = speakerOf(engine_, text, said);
      if (const DialogueClass* line = dm ? dm->currentLine() : nullptr)
        b.offScreen = line->offScreen;
    }
    begin(std::move(b));
  }
  poll(now);
  const auto* brain = engine_.findObjectOfType<engine::CameraBrain>();
  // Without a camera brain there is no blend to wait for, so beats are judged in the step they
  // begin.
  const bool settled = !brain || !brain->isBlending();
  const bool playing = inPlay();
  for (Pending& p : pending_) {
    // A sample of free play that ended before its shot settled (a cutscene
    // or a panel took over) is no longer about play: what ended it is
    // judged as a beat of its own.
    if (p.beat.kind == BeatKind::Play && !playing)
      p.due = -1;
    else if (settled || now + 1e-9 >= p.due)
      judgeNow(p);
  }
  pending_.erase(
      std::remove_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.due < 0; }),
      pending_.end());
}

// Judges the remaining beats even in mid-blend, as no later step will come. The sort matters when
// a beat is replaced: during a blend, a subtitle at 4.0 s still waits while a hint at 4.1 s,
// replaced at 4.2 s, is judged first.
void Director::finish() {
  for (Pending& p : pending_) judgeNow(p);
  pending_.clear();
  // Beats are judged as they settle; they are told in the order they came.
  std::stable_sort(judged_.begin(), judged_.end(), [](const JudgedBeat& a, const JudgedBeat& b) {
    return a.beat.time < b.beat.time;
  });
}

}  // namespace direct
