#include "engine/ui/UIElement.h"

#include "engine/Reflection.h"

namespace engine {

UIRect UIElement::rectIn(const UIRect& parent) const {
  const glm::vec2 origin{parent.x, parent.y};
  const glm::vec2 span{parent.width, parent.height};
  const glm::vec2 lo = origin + span * anchorMin;
  const glm::vec2 hi = origin + span * anchorMax;
  const glm::vec2 extent = (hi - lo) + size;
  // The pivot sits at the anchor point (between spread anchors) plus offset,
  // moved by the object's own position: a tween on it slides the element
  // (the ending's credits roll so).
  const glm::vec2 anchorPoint = lo + (hi - lo) * pivot;
  const glm::vec2 moved{object().localPosition()};
  const glm::vec2 corner = anchorPoint + offset + moved - extent * pivot;
  return {corner.x, corner.y, extent.x, extent.y};
}

UIRect UIElement::screenRect() const {
  UIRect parentRect{0, 0, referenceResolution.x, referenceResolution.y};
  for (const SceneObject* p = object().parent(); p; p = p->parent())
    if (auto* e = p->getComponent<UIElement>()) {
      parentRect = e->screenRect();
      break;
    }
  return rectIn(parentRect);
}

}  // namespace engine

ENGINE_COMPONENT(engine::UIElement, "UIElement") {
  using engine::UIElement;
  t.field("anchorMin", &UIElement::anchorMin)
      .field("anchorMax", &UIElement::anchorMax)
      .field("pivot", &UIElement::pivot)
      .field("offset", &UIElement::offset)
      .field("size", &UIElement::size)
      .field("color", &UIElement::color)
      .field("image", &UIElement::image)
      .field("hidesHud", &UIElement::hidesHud)
      .field("backdrop", &UIElement::backdrop);
}
