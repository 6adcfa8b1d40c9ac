/*
 * Turns the scene's UI elements into a flat list of nodes in canvas units and answers which of
 * them a finger lands on. build() walks the objects once, works a rectangle out of the nearest
 * laid-out ancestor's, then has coverHidden() blank what a covering element hides. The lookups,
 * the hit test and the button search read that list, so their answers are as old as the last
 * build(). HudScreen converts between this canvas and window pixels, flipping the y axis on the
 * way.
 */
#include "hud/HudLayout.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace ORV {

namespace {

// Below this an element reads as invisible to the eye and to fingers.
constexpr float kVisibleAlpha = 0.01f;

// Maps an element's local layout space to the canvas: p * scale + offset.
struct Affine {
  glm::vec2 scale{1.0f};
  glm::vec2 offset{0.0f};
  glm::vec2 apply(glm::vec2 p) const { return p * scale + offset; }
  // Both corners are mapped and then sorted, so a negative scale still gives a positive size: x 10
  // and width 20 at scale -1 and offset 0 span -30 to -10, which returns x -30 and width 20.
  engine::UIRect apply(const engine::UIRect& r) const {
    const glm::vec2 a = apply(glm::vec2(r.x, r.y));
    const glm::vec2 b = apply(glm::vec2(r.x + r.width, r.y + r.height));
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

}  // namespace

// The floor of one pixel keeps `scale` above zero, since the canvas size and toCanvas() divide by
// it. A window twice the reference's width and 1.5 times its height gets scale 1.5 and a canvas a
// third wider than the reference.
HudScreen HudScreen::forWindow(glm::vec2 pixels) {
  HudScreen s;
  s.pixels = glm::max(pixels, glm::vec2(1.0f));
  const glm::vec2 fit = s.pixels / engine::UIElement::referenceResolution;
  s.scale = std::min(fit.x, fit.y);
  s.canvas = s.pixels / s.scale;
  return s;
}

// With a window 600 pixels high and scale 2, pixel (100, 100) becomes canvas (50, 250), and
// toWindow() takes it back.
glm::vec2 HudScreen::toCanvas(glm::vec2 p) const {
  return {p.x / scale, (pixels.y - p.y) / scale};
}

glm::vec2 HudScreen::toWindow(glm::vec2 c) const {
  return {c.x * scale, pixels.y - c.y * scale};
}

ControlRole controlRoleOf(std::string_view name) {
  static constexpr std::pair<std::string_view, ControlRole> kRoles[] = {
      {"MoveJoystick", ControlRole::MoveStick}, {"LookJoystick", ControlRole::LookStick},
      {"TrackPad", ControlRole::LookPad},       {"RunButton", ControlRole::Run},
      {"SteerLeft", ControlRole::SteerLeft},    {"SteerRight", ControlRole::SteerRight},
      {"Throttle", ControlRole::Throttle},      {"Brake", ControlRole::Brake},
  };
  for (auto& [n, role] : kRoles)
    if (n == name) return role;
  return ControlRole::None;
}

bool HudNode::drawsBackground() const {
  return element && (element->color.a > 0.0f || !element->image.empty());
}

bool HudNode::catchesTouch() const {
  return button || role != ControlRole::None || drawsBackground();
}

void HudLayout::build(const engine::Engine& engine, glm::vec2 canvas) {
  canvas_ = canvas;
  nodes_.clear();
  index_.clear();
  auto& index = index_;
  struct Frame {
    engine::UIRect local;  // the layout rectangle, before scales
    Affine toCanvas;
  };
  std::vector<Frame> frames;
  engine.forEachObject(
      [&](engine::SceneObject& o) {
        if (o.destroying()) return;
        const engine::UIElement* element = o.getComponent<engine::UIElement>();
        if (!element || !element->enabled()) return;
        size_t parent = HudNode::kNone;
        // An ancestor without a node is passed over, so its children are laid out in the next one
        // up. This needs parents to be visited before their children.
        for (const engine::SceneObject* p = o.parent(); p; p = p->parent())
          if (auto it = index.find(p); it != index.end()) {
            parent = it->second;
            break;
          }
        const engine::UIRect parentLocal = parent == HudNode::kNone
                                               ? engine::UIRect{0, 0, canvas.x, canvas.y}
                                               : frames[parent].local;
        const Affine parentToCanvas = parent == HudNode::kNone ? Affine{} : frames[parent].toCanvas;
        // Placed in the parent's unscaled rectangle; scales come in only through `own`, or they
        // would count twice.
        const engine::UIRect local = element->rectIn(parentLocal);
        // The element's scale works about its pivot, on it and its children.
        const glm::vec2 pivot{local.x + local.width * element->pivot.x,
                              local.y + local.height * element->pivot.y};
        const glm::vec2 s{o.localScale().x, o.localScale().y};
        Affine own;
        own.scale = parentToCanvas.scale * s;
        // This offset holds the pivot still: with pivot 50, scale 2 and no parent it is -50, so 50
        // stays at 50 and 60 goes to 70.
        own.offset = parentToCanvas.apply(pivot - pivot * s);

        HudNode node;
        node.object = &o;
        node.element = element;
        node.rect = own.apply(local);
        node.scale = own.scale;
        node.alpha = engine::CanvasGroup::effectiveAlpha(o);
        node.rays = engine::CanvasGroup::receivesRaycasts(o);
        node.parent = parent;
        node.role = controlRoleOf(o.name());
        if (engine::Button* b = o.getComponent<engine::Button>(); b && b->enabled())
          node.button = b;
        // Taken before the push, so it is the place this node is about to get. `frames` grows in
        // step with nodes_, which lets a node's index read both.
        index[&o] = nodes_.size();
        nodes_.push_back(node);
        frames.push_back({local, own});
      },
      false);
  coverHidden();
}

void HudLayout::coverHidden() {
  const auto shows = [](const HudNode& n) {
    return n.alpha >= kVisibleAlpha && n.rect.width > 0 && n.rect.height > 0;
  };
  std::vector<bool> cover(nodes_.size(), false);
  bool any = false;
  // An element that hides the HUD but is itself faded out or has no size hides nothing.
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].element->hidesHud && shows(nodes_[i])) cover[i] = any = true;
  if (!any) return;
  // Parents come before their children, so one pass settles who is inside.
  std::vector<bool> inside(nodes_.size(), false);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    HudNode& n = nodes_[i];
    // With several covers, each keeps its own subtree. A cover's ancestors are not inside it and
    // are blanked too.
    inside[i] = cover[i] || (n.parent != HudNode::kNone && inside[n.parent]);
    if (inside[i]) continue;
    n.covered = true;
    n.alpha = 0.0f;
  }
}

// The pointer leads into nodes_, so the next build() makes it invalid.
const HudNode* HudLayout::find(const engine::SceneObject* object) const {
  auto it = index_.find(object);
  return it == index_.end() ? nullptr : &nodes_[it->second];
}

engine::UIRect HudLayout::textRect(const engine::SceneObject& object) const {
  for (const engine::SceneObject* o = &object; o; o = o->parent())
    if (const HudNode* n = find(o)) return n->rect;
  return {0, 0, canvas_.x, canvas_.y};
}

const HudNode* HudLayout::hit(glm::vec2 point) const {
  // A look pad lies under the controls around it whatever the order: the
  // buttons on it (run, action, pause) take their fingers first.
  const HudNode* pad = nullptr;
  // Goes backwards through the draw order, so what is drawn last is asked first; the first pad met
  // is therefore the topmost one.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    const HudNode& n = *it;
    // Covered nodes drop out here as well, as coverHidden() set their alpha to 0.
    if (!n.rays || n.alpha < kVisibleAlpha || n.rect.width <= 0 || n.rect.height <= 0) continue;
    if (!n.catchesTouch() || !n.rect.contains(point)) continue;
    if (n.role != ControlRole::LookPad) return &n;
    if (!pad) pad = &n;
  }
  return pad;
}

// `node` must come from `layout`, because its parent index means nothing in another list.
engine::Button* HudLayout::buttonOf(const HudNode& node, const HudLayout& layout) {
  for (const HudNode* n = &node; n;
       n = n->parent == HudNode::kNone ? nullptr : &layout.nodes_[n->parent])
    if (n->button) return n->button;
  return nullptr;
}

}  // namespace ORV
