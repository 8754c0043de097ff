#include "scenes/MainMenuLook.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Build.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "flow/MainmenuHandler.h"
#include "flow/ModePriceLabel.h"
#include "flow/SoundSettings.h"
#include "match/SoundManager.h"
#include "scenes/Outfit.h"
#include <fmt/format.h>
#include <vector>

using namespace eng;
namespace ui = eng::ui;

namespace {

// ---- scene values ----
const char* kBackdrop = "UI/menu_backdrop";
const Vec4 kBackdropDim{0.55f, 0.55f, 0.6f, 1};   // behind the selection screens' controls
const Vec2 kSwatchSize{84, 84};
constexpr float kPriceBelowVideo = 100;            // reference pixels under the "Watch video" control
// The stage's backdrop behind the footballer (metres, in front of the menu camera).
const Vec3 kStageBackdropAt{1.2f, 2.2f, 7};
const Vec2 kStageBackdropSize{22, 12.4f};
// -----------------------------------------------------------------------------

SceneObject* Child(SceneObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    Transform* t = parent->transform().Find(name);
    return t ? &t->object() : nullptr;
}

// The first object named `name` anywhere below `root`.
SceneObject* Below(SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    std::vector<Transform*> stack{&root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t != &root->transform() && t->object().name() == name) return &t->object();
        for (auto* c : t->children()) stack.push_back(c);
    }
    return nullptr;
}

// A full-size picture as the first child of `panel`, so everything else draws over it.
void Backdrop(SceneObject* panel, Vec4 tint) {
    if (!panel) return;
    SceneObject* img = ui::MakeImage(panel, "Backdrop", ui::Box{{0.5f, 0.5f}, {0, 0}, {0, 0}}, tint, kBackdrop);
    img->GetComponent<ui::Image>()->raycastTarget = false;
    if (auto* wdg = img->GetComponent<ui::Widget>()) wdg->Stretch();
    img->transform().SetSiblingIndex(0);
}

// Each style button of a texture panel: its texture's swatch on the left, the label beside it.
void Swatches(SceneObject* panel, const char* select, const MainmenuHandler::PlayerTextures& textures) {
    for (size_t i = 0; i < textures._Texture.size(); ++i) {
        SceneObject* button = Child(panel, fmt::format("{}:{}", select, i));
        const auto& tex = textures._Texture[i];
        if (!button || !tex) continue;
        SceneObject* sw = ui::MakeImage(button, "Swatch", ui::Box{{0, 0.5f}, {58, 0}, kSwatchSize}, {1, 1, 1, 1}, tex->path());
        sw->GetComponent<ui::Image>()->raycastTarget = false;
        if (SceneObject* label = Child(button, "Label")) {
            if (auto* wdg = label->GetComponent<ui::Widget>()) wdg->SetBox({0.5f, 0.5f}, {50, 0}, {196, 110});
            if (auto* t = label->GetComponent<ui::Text>()) t->fontSize = 40;
        }
    }
}

} // namespace

void AddMainMenuLookAndSound(World& w, MainmenuHandler& menu, SceneObject* canvas) {
    auto& ph = menu._PlayerHandler;
    // The editor's outfit is the one the match dresses its footballer in.
    Outfit& outfit = Outfit::Current();
    outfit = {ph.ShirtMaterial, ph.PantMaterial, ph.ShoesMaterial, ph.GlovesMaterial, ph.SocksMaterial, ph._FootballMaterial};

    // Artwork: the stadium at night behind the main screen and (dimmed) behind the selections.
    Backdrop(menu.MainMenuPannel.get(), {1, 1, 1, 1});
    Backdrop(menu.ModeSelectionPannel.get(), kBackdropDim);
    for (const auto& rec : *menu._ModeHandler) Backdrop(rec.LevelSelectionPannel.get(), kBackdropDim);
    // A ball on the centre spot under the Play control, clear of the floodlights and the title.
    if (SceneObject* main = menu.MainMenuPannel.get())
        ui::MakeImage(main, "TitleBall", ui::Box{{0.5f, 0.5f}, {0, -225}, {110, 110}}, {1, 1, 1, 1}, "UI/ball")
            ->GetComponent<ui::Image>()->raycastTarget = false;
    // The player-selection stage: the same picture behind the footballer.
    {
        SceneObject* o = w.CreateObject("StageBackdrop");
        o->transform().SetPosition(kStageBackdropAt);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Quad(kStageBackdropSize.x, kStageBackdropSize.y);
        auto m = std::make_shared<Material>("Unlit/Texture", "StageBackdrop");
        m->SetMainTexture(Texture::Load(kBackdrop));
        r->sharedMaterials = {m};
        r->castShadows = false;
    }

    // Swatches on the outfit's style buttons.
    Swatches(ph.Shirt_Pannel.get(), "Select_Shirt", ph._ShirtTextures);
    Swatches(ph.Pant_Pannel.get(), "Select_Pant", ph._PantTextures);
    Swatches(ph.Shoes_Pannel.get(), "Select_Shoes", ph._ShoesTextures);
    Swatches(ph.Gloves_Pannel.get(), "Select_Gloves", ph._GlovesTextures);
    Swatches(ph.Socks_Pannel.get(), "Select_Shocks", ph._SocksTextures);
    Swatches(ph._FootballPannel.get(), "Select_Football", ph._FootballTexture);

    // Each locked mode's price under its "Watch video" control (a child of it, so it goes
    // with it when the mode opens).
    if (SceneObject* modes = menu.ModeSelectionPannel.get())
        for (size_t m = 0; m < menu.ModePrice.size(); ++m) {
            SceneObject* video = Below(modes, fmt::format("Watchvideounlockmode:{}", m));
            if (!video) video = Below(modes, fmt::format("WatchVideoForMode:{}", m));
            if (!video) continue;
            const ui::Box b{{0.5f, 0.5f}, {0, -kPriceBelowVideo}, {360, 56}};
            ui::Text* t = ui::MakeText(video, fmt::format("ModePrice{}", m), "", b, 36, {1, 0.85f, 0.2f, 1});
            auto* label = t->object().AddComponent<ModePriceLabel>();
            label->mode = int(m);
            if (m < menu._ModeHandler->size())
                if (SceneObject* tile = (*menu._ModeHandler)[m].Modes.get())
                    if (Transform* name = tile->transform().Find("NamePlate/Label"))
                        if (auto* text = name->object().GetComponent<ui::Text>()) label->modeName = text->text;
        }

    // Sound: the manager, the switches on the settings screen, the menu music, the clicks.
    if (!w.FindComponent<SoundManager>(true)) w.CreateObject("SoundManager")->AddComponent<SoundManager>();
    auto* settings = w.CreateObject("SoundSettings")->AddComponent<SoundSettings>();
    settings->music = SOUND_NAME::BG_Menu;
    if (SceneObject* panel = Below(menu.SettingPanel.get(), "SettingPanelCard")) {
        const ui::Box fx{{0.5f, 0.5f}, {0, 170}, {760, 140}}, music{{0.5f, 0.5f}, {0, 10}, {760, 140}};
        ui::Toggle* e = ui::MakeToggle(panel, "SetEffects", "SoundSettings.SetEffects", fx, true, "Sound effects");
        ui::Toggle* m = ui::MakeToggle(panel, "SetMusic", "SoundSettings.SetMusic", music, true, "Music");
        settings->effectsToggle = Ref<SceneObject>(&e->object());
        settings->musicToggle = Ref<SceneObject>(&m->object());
    }
    (void)canvas;
}
