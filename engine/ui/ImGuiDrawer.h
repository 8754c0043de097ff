#pragma once
// Draws the retained UI widgets with Dear ImGui, after the 3D scene: every
// active canvas (lowest sort order first), and in each its widgets in
// hierarchy order (later ones on top) -- panels and images (flat colour or
// texture), texts, buttons (greyed when not interactable), sliders, toggles,
// scroll views clipped to their rectangle.  Input does not go through ImGui:
// the UI system takes presses; this only draws.  Only this module includes ImGui.
#include "engine/core/FrameSystem.h"
#include <memory>
#include <string>
#include <vector>

namespace eng::ui {

class ImGuiDrawer : public FrameSystem {
public:
    ImGuiDrawer();
    ~ImGuiDrawer() override;
    int order() const override { return 200; } // after the 3D renderer (100)
    /// The UI font rasterised into its atlas: work of the CPU only, which Init does itself
    /// when it is not given one.  It may run on a thread of its own (while a window and
    /// its GL context are made) as long as no ImGui context is in use meanwhile.
    struct Fonts;
    static std::shared_ptr<Fonts> PrepareFonts();
    /// Creates the ImGui context, the font (`fonts` when prepared) and the GL back end;
    /// needs a current GL context.
    bool Init(std::string& error, std::shared_ptr<Fonts> fonts = nullptr);
    /// Lays out this frame's drawing and tells the 3D renderer where it will draw.
    void BeforeRender() override;
    void Render() override;
    void Shutdown() override;
    /// Widgets drawn in the last frame (tests, benchmarks).
    int drawnWidgets() const { return drawn_; }

    /// One thing drawn in the last frame, in drawing order (later on top): a text with
    /// the rectangle its glyphs cover, or a panel or image with its rectangle and alpha.
    struct DrawnItem {
        std::string object;      ///< name of the widget's scene object
        std::string text;        ///< the text drawn (empty for an image)
        float x, y, w, h;        ///< screen pixels, origin bottom-left
        float alpha;             ///< opacity of an image; the text's own for a text
        int lines = 1;           ///< lines a text was laid out on
        bool brokenWord = false; ///< a word of the text did not fit its line and was cut
        bool squeezed = false;   ///< wrapped past its box's height and drawn smaller to fit
        bool wrapped = false;    ///< wrapped although its box holds only one line
        const void* control = nullptr; ///< the control this belongs to (itself, or the one it is on)
        const void* parent = nullptr;  ///< the object's parent object
        bool isControl = false;  ///< the face of a control: a button, toggle or slider
        bool part = false;       ///< a piece a control draws inside its face (a switch, a knob)
        bool scrim = false;      ///< a veil: what was drawn before it is background
        bool stretched = false;  ///< laid out to fill its parent (a backdrop, a veil)
    };
    /// Layout checks: keep what each frame drew (off by default: no cost in play).
    void SetRecordItems(bool on) { record_ = on; }
    const std::vector<DrawnItem>& drawnItems() const { return items_; }

    struct Impl; // (public so the drawing helpers can reach it)

private:
    std::unique_ptr<Impl> impl_;
    int drawn_ = 0;
    bool record_ = false;
    std::vector<DrawnItem> items_;
};

} // namespace eng::ui
