/*
 * Runs a camera shot by switching a virtual camera's object on and off and setting the brain's
 * default blend for each way. _SetCinematicFocus opens the shot and starts a sequence that closes
 * it after focusTime; with endManually the shot stays until _EndCinematicFocus. The controls can
 * be hidden for the shot, and scene events mark its start and end.
 */
#include "story/CinematicFocus.h"

#include "engine/Engine.h"
#include "flow/UI_Manager.h"
#include "player/CameraManager.h"

namespace ORV {

void CinematicFocus::awake() {
  // Every focus camera starts switched off, whatever the scene data says.
  virtualCamera->object().setActive(false);
}

void CinematicFocus::start() {
  // Until start has run, brain is unset and the guarded blend changes below are skipped.
  brain = ORV::CameraManager::Instance()->brain;
  engine::VirtualCamera& cam = *virtualCamera;
  cam.priority = priority;
  cam.lens.fieldOfView = static_cast<float>(fov);
  cam.lens.farClipPlane = static_cast<float>(farclip);
  // Authored blend times do not count: both blends take two seconds.
  inBlend.time = 2.0f;
  outBlend.time = 2.0f;
}

void CinematicFocus::_SetCinematicFocus() {
  if (brain) brain->setDefaultBlend(inBlend);
  virtualCamera->object().setActive(true);
  if (controlsDisable) ORV::UI_Manager::Instance()->GameplayUIState(false);
  OnFocusStart.invoke();
  // An earlier call's pending end keeps running.
  startSequence(BlendVirtualCam());
}

engine::Sequence CinematicFocus::BlendVirtualCam() {
  if (endManually) co_return;
  co_await engine::wait(focusTime);
  virtualCamera->object().setActive(false);
  if (brain) brain->setDefaultBlend(outBlend);
  // Unlike in _EndCinematicFocus, the controls return before the event here, so a handler that
  // hides them keeps them hidden.
  if (controlsDisable) ORV::UI_Manager::Instance()->GameplayUIState(true);
  OnFocusEnd.invoke();
}

void CinematicFocus::_EndCinematicFocus() {
  // Cancels the pending timed ends, which would otherwise fire OnFocusEnd again later.
  stopAllSequences();
  if (brain) brain->setDefaultBlend(outBlend);
  virtualCamera->object().setActive(false);
  OnFocusEnd.invoke();
  // After the event: a handler that hid the controls sees them shown again.
  if (controlsDisable) ORV::UI_Manager::Instance()->GameplayUIState(true);
}

}  // namespace ORV

ENGINE_COMPONENT(ORV::CinematicFocus, "CinematicFocus") {
  using namespace ORV;
  t.field("focusTime", &CinematicFocus::focusTime)
      .field("endManually", &CinematicFocus::endManually)
      .field("controlsDisable", &CinematicFocus::controlsDisable)
      .field("virtualCamera", &CinematicFocus::virtualCamera, engine::Need::Required)
      .field("priority", &CinematicFocus::priority)
      .field("inBlend", &CinematicFocus::inBlend)
      .field("outBlend", &CinematicFocus::outBlend)
      .field("fov", &CinematicFocus::fov)
      .field("farclip", &CinematicFocus::farclip)
      .field("OnFocusStart", &CinematicFocus::OnFocusStart)
      .field("OnFocusEnd", &CinematicFocus::OnFocusEnd)
      .op("_SetCinematicFocus", &CinematicFocus::_SetCinematicFocus)
      .op("_EndCinematicFocus", &CinematicFocus::_EndCinematicFocus);
}
