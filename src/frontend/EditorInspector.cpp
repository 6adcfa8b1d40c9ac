// The editor's inspector: the selected object's own values and every
// component's fields with a widget of their kind, scene events' calls as
// lists of target and operation, and components added and removed.

#include "frontend/EditorWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "editor/SceneText.h"
#include "engine/Binding.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "frontend/EditorPanels.h"
#include "hud/HudLayout.h"

namespace orv::frontend {

using Json = nlohmann::json;

// Redraws the panel from the selected object each frame. The widgets work on local copies and
// every change goes through the session, so a refused edit shows the object's real value again on
// the next frame.
void EditorWindow::drawInspector(const ORV::HudScreen& screen) {
  const float width = screen.pixels.x * 0.3f;
  ImGui::SetNextWindowPos(ImVec2(screen.pixels.x - width - 8, toolbarBottom_ + 6),
                          ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, screen.pixels.y - toolbarBottom_ - 60 * screen.scale),
                           ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoSavedSettings);
  panels_.noteCurrent();
  ImGui::SetWindowFontScale(fontScale_);
  engine::SceneObject* o = session_->selected();
  // ImGui wants an End for every Begin, so each early return below closes the window first.
  if (!o) {
    ImGui::TextWrapped("Click an object in the world, or in the scene list.");
    ImGui::End();
    return;
  }
  ImGui::TextUnformatted(o->path().c_str());
  ImGui::TextDisabled("tag %s", o->tag().c_str());
  std::string why;
  // The edit is tried only when the box was clicked, since && stops before setObjectValue
  // otherwise.
  bool active = o->activeSelf();
  if (ImGui::Checkbox("active", &active) && !session_->setObjectValue(*o, "active", active, why))
    report(why, true);
  // Dragging reports a change on many frames, each one a separate call to the session. Merging is
  // on only around that call, so that edits made elsewhere are not affected.
  auto vector = [&](const char* key, glm::vec3 v, float speed) {
    float f[3] = {v.x, v.y, v.z};
    if (ImGui::DragFloat3(key, f, speed)) {
      session_->setMerging(true);
      if (!session_->setObjectValue(*o, key, Json::array({f[0], f[1], f[2]}), why))
        report(why, true);
      session_->setMerging(false);
    }
  };
  ImGui::SetNextItemWidth(ImGui::GetWindowWidth() * 0.45f);
  ImGui::InputText("##name", newName_, sizeof newName_);
  ImGui::SameLine();
  if (ImGui::Button("Add child")) {
    // On success the selection moves to the new child, so the rest of the panel, still about `o`,
    // is left out for this frame. A null result falls through to the report and the panel goes on
    // as usual.
    if (engine::SceneObject* added = session_->addObject(*o->scene(), o, newName_, why)) {
      session_->select(added);
      report("added " + added->path(), false);
      ImGui::End();
      return;
    }
    report(why, true);
  }
  vector("position", o->localPosition(), 0.05f);
  // The angles are worked out from the quaternion each frame, so after an edit they may come back
  // as another set of angles for the same rotation.
  vector("rotation", engine::toEulerDegrees(o->localRotation()), 0.5f);
  vector("scale", o->localScale(), 0.02f);

  // Numbers components and fields from one counter, which keeps the widgets of two components of
  // the same type apart for ImGui.
  int id = 0;
  // Removed once the list is drawn: the removal may take it out at once.
  engine::Component* removed = nullptr;
  for (auto& c : o->components()) {
    if (!c->alive()) continue;
    ImGui::PushID(id++);
    const std::string header = c->typeName() + (c->enabled() ? "" : "  (disabled)");
    // The header's x removes the component.
    bool kept = true;
    if (ImGui::CollapsingHeader(header.c_str(), &kept, ImGuiTreeNodeFlags_DefaultOpen))
      for (auto& f : c->type().fields) fieldWidget(*c, f.name, id++);
    // Tested outside the header's if, so that the x also works on a folded component.
    if (!kept) removed = c.get();
    ImGui::PopID();
  }
  if (removed) removeComponent(*removed);
  // Stands after the loop for the same reason as the removal: adding a component may change the
  // list being walked.
  addComponentWidget(*o);
  ImGui::End();
}

// Shows one field: its value is read as JSON, the field's kind picks the widget, and a change is
// handed to apply. A name the type does not know draws nothing.
void EditorWindow::fieldWidget(engine::Component& c, const std::string& name, int id) {
  const engine::FieldInfo* f = c.type().findField(name);
  if (!f) return;
  ImGui::PushID(id);
  const Json value = f->write(&c);
  const Json kind = f->describe ? f->describe() : Json();
  const std::string k = kind.value("kind", "");
  // The choice is remembered by type and field name, not by object, so the same field stays marked
  // when another object with such a component is selected.
  const bool chosen = fieldType_ == c.typeName() && fieldName_ == name;
  const float labelWidth = ImGui::GetWindowWidth() * 0.38f;
  // A required reference left empty: the engine reports it when read.
  const bool needed = f->required && f->isEmpty && f->isEmpty(&c);
  // `needed` is fixed before the label is drawn, so this push and the pop below always pair up,
  // even if the field changes in between.
  if (needed) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.65f, 0.2f, 1));
  if (ImGui::Selectable(name.c_str(), chosen, 0, ImVec2(labelWidth, 0))) {
    fieldType_ = c.typeName();
    fieldName_ = name;
  }
  if (needed) ImGui::PopStyleColor();
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s (%s)%s", name.c_str(), kind.dump().c_str(),
                      needed ? "\nrequired: needs a value" : "");
  if (k == "scene event" && !f->state) {
    // The calls under the name, across the panel.
    ImGui::Indent();
    eventWidget(c, name);
    ImGui::Unindent();
    ImGui::PopID();
    return;
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  // The branches below test both the field's kind and the JSON type of its value. A value that
  // does not match, such as null in a number field, falls through to the text box at the end
  // instead of failing in get.
  if (f->state) {
    // Run-time state: shown, never set.
    ImGui::TextDisabled("%s", editor::valueText(value).c_str());
  } else if (k == "bool" && value.is_boolean()) {
    bool b = value.get<bool>();
    if (ImGui::Checkbox("##v", &b)) apply(c, name, b);
  } else if (k == "integer" && value.is_number()) {
    int i = value.get<int>();
    if (ImGui::DragInt("##v", &i)) apply(c, name, i);
  } else if (k == "number" && value.is_number()) {
    float x = value.get<float>();
    if (ImGui::DragFloat("##v", &x, 0.05f)) {
      // A drag calls apply on every frame that moves the value, so merging is switched on for that
      // call alone.
      session_->setMerging(true);
      apply(c, name, x);
      session_->setMerging(false);
    }
  } else if ((k == "vector" || k == "rotation") && value.is_array() && value.size() >= 2 &&
             value.size() <= 4) {
    // The size test above keeps the value within these four floats.
    float v[4] = {};
    for (size_t i = 0; i < value.size(); ++i) v[i] = value[i].get<float>();
    const int n = static_cast<int>(value.size());
    // Leaving out the first letter matches both "Color" and "color". A pair of numbers is never
    // taken for a colour, and four numbers get an alpha as well.
    const bool colour = name.find("olor") != std::string::npos && n >= 3;
    bool changed = colour ? (n == 4 ? ImGui::ColorEdit4("##v", v) : ImGui::ColorEdit3("##v", v))
                          : ImGui::DragScalarN("##v", ImGuiDataType_Float, v, n, 0.05f);
    if (changed) {
      // Rebuilt with exactly n numbers, so a vector of two does not grow to the size of the
      // buffer.
      Json a = Json::array();
      for (int i = 0; i < n; ++i) a.push_back(v[i]);
      session_->setMerging(true);
      apply(c, name, a);
      session_->setMerging(false);
    }
  } else if (k == "name" && value.is_string()) {
    const std::string now = value.get<std::string>();
    if (ImGui::BeginCombo("##v", now.c_str())) {
      for (const Json& option : kind.value("values", Json::array())) {
        // Options that are not strings are shown and applied as their JSON text, so 3 becomes "3".
        const std::string s = option.is_string() ? option.get<std::string>() : option.dump();
        if (ImGui::Selectable(s.c_str(), s == now)) apply(c, name, s);
      }
      ImGui::EndCombo();
    }
  } else {
    // Texts, references (an object path), arrays and records: written as
    // an input line writes them, taken on Enter.
    const std::string shown =
        value.is_string() ? value.get<std::string>() : editor::valueText(value);
    // Refilled from the field every frame. ImGui keeps its own copy while the box is being typed
    // in, so this does not wipe unfinished input.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s", shown.c_str());
    // A negative width leaves that much free at the right edge, here just enough for the button
    // and the gap before it.
    if (k == "reference")
      ImGui::SetNextItemWidth(-(ImGui::CalcTextSize("pick").x +
                                ImGui::GetStyle().FramePadding.x * 2 +
                                ImGui::GetStyle().ItemSpacing.x));
    if (ImGui::InputText("##v", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
      engine::FlatJson typed;
      std::string why;
      // A text field takes the input literally, so 5 stays the text "5". The other kinds are
      // parsed first, and input that does not parse is reported and leaves the field as it was.
      if (k == "text")
        apply(c, name, std::string(buf));
      else if (engine::readScriptValue(buf, typed, why))
        apply(c, name, typed.root().toJson());
      else
        report(why, true);
    }
    if (k == "reference") {
      // A reference by picking: the next click in the world chooses it.
      ImGui::SameLine();
      if (ImGui::SmallButton("pick")) {
        // The pick is noted by type and field name, to be used at a later click. A call index of
        // -1 means the field itself, while eventWidget stores 0 or more for one call in a list.
        pickingType_ = c.typeName();
        pickingFor_ = name;
        pickingCall_ = -1;
        report("click the object that " + name + " refers to", false);
      }
    }
  }
  ImGui::PopID();
}

namespace {

// A call's argument for an operation taking `kind`: the one it has when it
// fits, else a value to start from.
void fitArgument(Json& call, engine::ArgKind kind, const engine::SceneObject& owner) {
  // A missing argument reads as null, which fits no kind, so the starting value is written.
  // Switching from Int to Float keeps 3, as any number fits; from Float to Int, 2.5 is replaced by
  // 0.
  const Json arg = call.value("arg", Json());
  bool fits = false;
  switch (kind) {
    case engine::ArgKind::None:
      call.erase("arg");
      return;
    case engine::ArgKind::Bool:
      fits = arg.is_boolean();
      if (!fits) call["arg"] = true;
      break;
    case engine::ArgKind::Int:
      fits = arg.is_number_integer();
      if (!fits) call["arg"] = 0;
      break;
    case engine::ArgKind::Float:
      fits = arg.is_number();
      if (!fits) call["arg"] = 0.0;
      break;
    case engine::ArgKind::Text:
      fits = arg.is_string();
      if (!fits) call["arg"] = "";
      break;
    // Any string passes as an object path here; whether it names an object is not checked.
    case engine::ArgKind::Object:
      fits = arg.is_string();
      if (!fits) call["arg"] = owner.path();
      break;
  }
}

// The kind the call's operation takes: of the one its argument picks among
// those of its name, as binding picks it.
engine::ArgKind argumentOf(const std::vector<editor::EditSession::Operation>& ops,
                           const Json& call) {
  const std::string op = call.value("op", "");
  const Json arg = call.value("arg", Json());
  // Integers are tested before numbers because is_number is true for them too.
  const engine::ArgKind authored = arg.is_null()             ? engine::ArgKind::None
                                   : arg.is_boolean()        ? engine::ArgKind::Bool
                                   : arg.is_number_integer() ? engine::ArgKind::Int
                                   : arg.is_number()         ? engine::ArgKind::Float
                                                             : engine::ArgKind::Text;
  const editor::EditSession::Operation* named = nullptr;
  for (const auto& o : ops) {
    if (o.name != op) continue;
    if (!named) named = &o;
    // Paths are stored as strings, so a text may also mean an object, and a whole number may serve
    // as a float. The first fit in list order wins: for 3, a Float operation listed before an Int
    // one of the same name is taken.
    const bool objectText = authored == engine::ArgKind::Text && o.arg == engine::ArgKind::Object;
    const bool intFloat = authored == engine::ArgKind::Int && o.arg == engine::ArgKind::Float;
    if (o.arg == authored || objectText || intFloat) return o.arg;
  }
  // With no fit, the first operation of that name decides; with no such name the call counts as
  // taking no argument.
  return named ? named->arg : engine::ArgKind::None;
}

}  // namespace

// Works on its own copy of the call and returns it, so nothing is changed until the caller applies
// the result. An empty target drops the key, which means the event's own object.
Json EditorWindow::retarget(engine::SceneObject& owner, Json call,
                            const std::string& target) const {
  if (target.empty())
    call.erase("target");
  else
    call["target"] = target;
  std::string why;
  const auto ops = session_->operationsOf(owner, target, why);
  // An unknown target stays as typed: the edit is refused and says why.
  if (ops.empty()) return call;
  const std::string op = call.value("op", "");
  // The operation survives if the new target has one of that name. Otherwise the call takes the
  // target's first operation, and its argument is fitted to that one.
  if (std::none_of(ops.begin(), ops.end(), [&](const auto& o) { return o.name == op; })) {
    call["op"] = ops.front().name;
    fitArgument(call, ops.front().arg, owner);
  }
  return call;
}

// Draws each call as a row of target, operation, argument and buttons. `calls` stays untouched
// while the rows are drawn; every edit goes into a changed copy of the whole list.
void EditorWindow::eventWidget(engine::Component& c, const std::string& field) {
  Json calls = session_->fieldValue(c, field);
  if (!calls.is_array()) calls = Json::array();
  engine::SceneObject& owner = c.object();
  // The list as a widget changed it this frame; applied once, after.
  std::optional<Json> changed;
  bool dragged = false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float pickWidth = ImGui::CalcTextSize("pick").x + style.FramePadding.x * 2;
  if (calls.empty()) ImGui::TextDisabled("(no calls)");
  for (size_t i = 0; i < calls.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const Json& call = calls[i];
    // A missing target, or one that is not a string, is shown as the empty one.
    const std::string target =
        call.value("target", Json()).is_string() ? call["target"].get<std::string>() : "";
    // Starts again from `calls` each time, so if two widgets changed in one frame only the later
    // change would be kept.
    auto change = [&](Json now) {
      changed = calls;
      (*changed)[i] = std::move(now);
    };
    auto withArg = [&](Json arg) {
      Json now = call;
      now["arg"] = std::move(arg);
      return now;
    };
    // The call's number, then its target: typed, or picked in the world.
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("%zu", i + 1);
    ImGui::SameLine();
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s", target.c_str());
    ImGui::SetNextItemWidth(-(pickWidth + style.ItemSpacing.x));
    if (ImGui::InputTextWithHint("##target", "its own object", buf, sizeof buf,
                                 ImGuiInputTextFlags_EnterReturnsTrue))
      change(retarget(owner, call, buf));
    ImGui::SameLine();
    if (ImGui::SmallButton("pick")) {
      pickingType_ = c.typeName();
      pickingFor_ = field;
      pickingCall_ = static_cast<int>(i);
      report("click the object that call " + std::to_string(i + 1) + " of " + field + " targets",
             false);
    }
    // The operation, of those the target offers.
    std::string why;
    // Asked anew for each row and frame, so the choices follow the target. When the list is empty,
    // `why` is shown in the combo instead.
    const auto ops = session_->operationsOf(owner, target, why);
    const std::string op = call.value("op", "");
    const engine::ArgKind kind = argumentOf(ops, call);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    if (ImGui::BeginCombo("##op", op.c_str())) {
      if (ops.empty()) ImGui::TextDisabled("%s", why.c_str());
      for (const auto& o : ops) {
        const std::string label =
            o.name + (o.arg == engine::ArgKind::None
                          ? ""
                          : std::string(" (") + engine::argKindName(o.arg) + ")");
        // Operations may share a name and differ in argument, so the kind has to match as well for
        // the right one to be marked.
        if (ImGui::Selectable(label.c_str(), o.name == op && o.arg == kind)) {
          Json now = call;
          now["op"] = o.name;
          fitArgument(now, o.arg, owner);
          change(now);
        }
      }
      ImGui::EndCombo();
    }
    // Its argument, by the kind the operation takes.
    const float buttons = ImGui::GetFrameHeight() * 3 + style.ItemSpacing.x * 3;
    // Room for three square buttons and the two gaps between them. With a frame height of 20 and a
    // spacing of 8, `buttons` is 84 and the row of buttons starts 76 before the right edge; the
    // other 8 are the gap after the argument.
    const float buttonsAt = ImGui::GetWindowContentRegionMax().x - buttons + style.ItemSpacing.x;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - buttons));
    const Json arg = call.value("arg", Json());
    if (kind == engine::ArgKind::Bool && arg.is_boolean()) {
      bool b = arg.get<bool>();
      if (ImGui::Checkbox("##arg", &b)) change(withArg(b));
    } else if (kind == engine::ArgKind::Int && arg.is_number_integer()) {
      int n = arg.get<int>();
      if (ImGui::DragInt("##arg", &n)) {
        change(withArg(n));
        // Marks the change as part of a drag, which decides about merging at the end.
        dragged = true;
      }
    } else if (kind == engine::ArgKind::Float && arg.is_number()) {
      float x = arg.get<float>();
      if (ImGui::DragFloat("##arg", &x, 0.05f)) {
        change(withArg(x));
        dragged = true;
      }
    } else if (kind != engine::ArgKind::None) {
      // Texts and object paths, taken on Enter.
      std::snprintf(buf, sizeof buf, "%s",
                    arg.is_string() ? arg.get<std::string>().c_str() : arg.dump().c_str());
      if (ImGui::InputText("##arg", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
        change(withArg(std::string(buf)));
    } else {
      // Fills the argument's place when the operation takes none, so that the row keeps its shape.
      ImGui::Dummy(ImVec2(ImGui::CalcItemWidth(), ImGui::GetFrameHeight()));
    }
    // Up, down and away, at the panel's right edge whatever the argument.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), buttonsAt));
    // Disabling the first row's button also keeps i - 1 from wrapping round below zero.
    ImGui::BeginDisabled(i == 0);
    if (ImGui::ArrowButton("##up", ImGuiDir_Up)) {
      changed = calls;
      std::swap((*changed)[i], (*changed)[i - 1]);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Likewise for the last row, where i + 1 would lie past the end.
    ImGui::BeginDisabled(i + 1 == calls.size());
    if (ImGui::ArrowButton("##down", ImGuiDir_Down)) {
      changed = calls;
      std::swap((*changed)[i], (*changed)[i + 1]);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("x", ImVec2(ImGui::GetFrameHeight(), 0))) {
      changed = calls;
      // Erases from the copy, so the loop over `calls` goes on with its indices intact.
      changed->erase(i);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("remove the call");
    ImGui::PopID();
  }
  // A new call starts on the event's own object, which always offers SetActive.
  if (ImGui::SmallButton("+ call")) {
    // No target is written, and the argument is already the boolean the operation takes.
    changed = calls;
    changed->push_back({{"op", "SetActive"}, {"arg", true}});
  }
  if (!changed) return;
  // Only drags of numbers merge. A click that moves, removes or adds a call is applied with
  // merging off, as an edit of its own.
  session_->setMerging(dragged);
  apply(c, field, *changed);
  session_->setMerging(false);
}

void EditorWindow::addComponentWidget(engine::SceneObject& o) {
  ImGui::Spacing();
  ImGui::SetNextItemWidth(-1);
  if (!ImGui::BeginCombo("##addComponent", "Add component", ImGuiComboFlags_HeightLarge)) return;
  // True only on the frame the list opens, so each opening starts with an empty search and later
  // typing is not cleared. The focus call acts on the next widget and must stay before the search
  // box.
  if (ImGui::IsWindowAppearing()) {
    componentSearch_[0] = 0;
    ImGui::SetKeyboardFocusHere();
  }
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##search", "search types", componentSearch_, sizeof componentSearch_);
  // Goes through every registered type each frame and lists those that match the search.
  for (const engine::TypeInfo* type : engine::TypeRegistry::instance().all())
    if (contains(type->name, componentSearch_) && ImGui::Selectable(type->name.c_str()))
      addComponent(o, type->name);
  ImGui::EndCombo();
}

void EditorWindow::addComponent(engine::SceneObject& o, const std::string& type) {
  std::string why;
  if (session_->addComponent(o, type, why))
    report("added " + type + " to " + o.path(), false);
  else
    report(why, true);
}

void EditorWindow::removeComponent(engine::Component& c) {
  // Both names are copied first, since the component may be gone once the removal succeeds.
  const std::string what = c.typeName(), from = c.object().path();
  std::string why;
  if (session_->removeComponent(c, why))
    report("removed " + what + " from " + from, false);
  else
    report(why, true);
}

}  // namespace orv::frontend
