/*
 * Turns subtitle clips into text on screen: each clip's line travels in its behaviour, and the
 * track's mixer reads those behaviours with their weights and writes the bound text element.
 */
#include "story/SubtitleTrack.h"

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace ORV {

std::unique_ptr<engine::TimelineBehaviour> SubtitleClip::createBehaviour(engine::TimelineGraph&) {
  auto behaviour = std::make_unique<SubtitleBehaviour>();
  behaviour->subtitleText = subtitleText;
  return behaviour;
}

void SubtitleClip::fields(engine::RecordFields<SubtitleClip>& f) {
  f.field("subtitleText", &SubtitleClip::subtitleText);
}

const std::type_info* SubtitleTrack::bindingType() const {
  return &typeid(engine::Text);
}

std::unique_ptr<engine::TimelineBehaviour> SubtitleTrack::createMixer(engine::TimelineGraph&, int) {
  return std::make_unique<SubtitleTrackMixer>();
}

engine::Object* SubtitleTrack::resolveBinding(engine::Object* authored) const {
  return componentBinding<engine::Text>(authored);
}

void SubtitleTrackMixer::processFrame(engine::TimelineNode& node, const engine::TimelineFrame&,
                                      engine::Object* binding) {
  auto* text = dynamic_cast<engine::Text*>(binding);
  if (!text) return;
  std::string line;
  // With no weighted input the line stays empty and alpha stays 0, which clears the text between
  // clips.
  float alpha = 0.0f;
  // Not a blend: the later input with weight wins, at its own weight.
  for (int i = 0; i < node.inputCount(); ++i) {
    const float weight = node.inputWeight(i);
    // Weights of 0.7 on input 0 and 0.3 on input 1 show input 1's line at alpha 0.3.
    if (weight > 0.0f) {
      if (auto* b = node.inputBehaviour<SubtitleBehaviour>(i)) line = b->subtitleText;
      alpha = weight;
    }
  }
  // Each line once, as it comes up.
  if (!line.empty() && line != text->text)
    text->engine().log().info("subtitle: " + engine::Text::stripRichText(line));
  // Must follow the log check, which compares the new line with the text still left from the frame
  // before.
  text->text = line;
  text->color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
}

ENGINE_TRACK_TYPE(SubtitleTrack, SubtitleClip, "SubtitleTrack");

}  // namespace ORV
