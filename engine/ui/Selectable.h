#pragma once
// Controls that take presses: Button, Toggle, Slider.  A control runs the
// operation it is bound to by name (see eng::Operations) and/or its callbacks.
#include "engine/core/Event.h"
#include "engine/core/Operations.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Selectable : public Component {
public:
    bool interactable = true;
    void Facts(WidgetFacts& f) const override { f.interactable = interactable; }
    /// Press went down on this control (the UI system took it).
    virtual void PointerDown(Vec2) {}
    virtual void PointerDrag(Vec2) {}
    /// Released; `inside` when over the control.
    virtual void PointerUp(Vec2, bool /*inside*/) {}
};

class Button : public Selectable {
public:
    std::string operation;  ///< "Class.Op" to call on click (may be empty)
    OpArg argument;         ///< its argument, if any
    Event<> onClick;        ///< extra listeners
    /// Runs the click as a finger release over the button would.
    void Click();
    void PointerUp(Vec2, bool inside) override { if (inside && interactable) Click(); }
};

class Toggle : public Selectable {
public:
    bool isOn = false;
    std::string operation;          ///< called with 1/0 when changed by a press
    Event<bool> onValueChanged;
    void Set(bool on, bool notify = true);
    void PointerUp(Vec2, bool inside) override { if (inside && interactable) Set(!isOn); }
    void Facts(WidgetFacts& f) const override { f.interactable = interactable; f.value = isOn ? 1 : 0; }
};

class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    std::string operation;          ///< called with the new value
    Event<float> onValueChanged;
    float value() const { return value_; }
    void SetValue(float v, bool notify = true);
    void PointerDown(Vec2 p) override { DragTo(p); }
    void PointerDrag(Vec2 p) override { DragTo(p); }
    void Facts(WidgetFacts& f) const override { f.interactable = interactable; f.value = value_; }
private:
    void DragTo(Vec2 p);
    float value_ = 0;
};

/// A scrolling area: its `content` child moves by drags.  Normalised position
/// 0..1 along the scrolling axis.
class ScrollView : public Selectable {
public:
    bool horizontal = false;
    Ref<Widget> content;
    float normalizedPosition = 0;
    void PointerDown(Vec2 p) override { last_ = p; }
    void PointerDrag(Vec2 p) override;
private:
    Vec2 last_{0};
};

} // namespace eng::ui
