// Scene "MainMenu": the menu controller with every screen panel, four game
// modes of ten levels each, four footballers and the outfit editor, laid out on
// a landscape canvas.  Object names are the control names scripted sessions use.
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"
#include "flow/GameLinks.h"
#include "flow/LoadScene.h"
#include "flow/MainmenuHandler.h"
#include "scenes/FigureLook.h"
#include "scenes/MainMenuLook.h"
#include "engine/animation/AnimationCache.h"
#include "engine/animation/AnimationSet.h"
#include "flow/WatchVideoControl.h"

#include <fmt/format.h>

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

// ---- scene values ----
struct ModeData {
    const char* name;
    const char* levelKey;
    const char* unlockKey;
    int price;
};
// Mode 0 is the free-kick match and open; the others are priced and locked.
constexpr ModeData kModes[] = {
    {"Free Kick", "FreeKickLevel", "FreeKickUnlock", 0},
    {"Duel", "ParkingJamLevel", "ParkingJamUnlock", 1500},
    {"Goalkeeper", "ZigZagLevel", "ZigZagUnlock", 2500},
    {"Demo", "FightingLevel", "FightingUnlock", 4000},
};
constexpr int kLevelsPerMode = 10;
// Footballer 0 is owned from the start.
constexpr int kPlayerPrices[] = {0, 300, 600, 1000};
constexpr int kTexturesPerGarment = 3;
constexpr float kShopPlayerBlob = 0.9f; // m across, the soft shadow under the footballer on show

const Vec2 kRef{1920, 1080};
const Vec2 kCentre{0.5f, 0.5f};
const Vec4 kPanelColour{0.05f, 0.12f, 0.22f, 0.92f};
const Vec4 kOverlayColour{0, 0, 0, 1}; // hides the screen under it: no text shows through
const Vec4 kLockColour{0.1f, 0.1f, 0.1f, 0.8f};
const Vec4 kGreen{0.15f, 0.6f, 0.25f, 1};
const Vec4 kRed{0.7f, 0.2f, 0.2f, 1};

// Thin shapes over the UI builders: a box is (anchor, centre offset, size) in reference pixels.
SceneObject* Panel(SceneObject* parent, const std::string& name, Vec4 colour, bool touchTarget = false) {
    return ui::MakePanel(parent, name, colour, touchTarget);
}
SceneObject* Img(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                 Vec4 colour = {1, 1, 1, 1}, const std::string& sprite = {}, bool touchTarget = false) {
    SceneObject* o = ui::MakeImage(parent, name, ui::Box{anchor, pos, size}, colour, sprite);
    o->GetComponent<ui::Image>()->raycastTarget = touchTarget;
    return o;
}
SceneObject* Txt(SceneObject* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos,
                 Vec2 size, float fontSize) {
    return &ui::MakeText(parent, name, text, ui::Box{anchor, pos, size}, fontSize)->object();
}
SceneObject* Btn(SceneObject* parent, const std::string& name, const std::string& op, eng::OpArg arg, Vec2 anchor,
                 Vec2 pos, Vec2 size, const std::string& label, Vec4 colour) {
    return &ui::MakeButton(parent, name, op, std::move(arg), label, ui::Box{anchor, pos, size}, colour)->object();
}

constexpr const char* kOp = "MainmenuHandler.";
std::string Op(const char* name) { return std::string(kOp) + name; }

SceneObject* Button(SceneObject* parent, const std::string& name, const char* op, eng::OpArg arg, Vec2 anchor,
                    Vec2 pos, Vec2 size, const std::string& label, Vec4 colour = {0.2f, 0.45f, 0.8f, 1}) {
    return Btn(parent, name, Op(op), std::move(arg), anchor, pos, size, label, colour);
}

// The highlight of the current mode and level: a looping pulse of the button's
// "Glow" child, played by an animator that the lock refreshes switch on and off.
std::shared_ptr<const eng::anim::Controller> HighlightController() {
    auto clip = std::make_shared<eng::anim::Clip>();
    clip->name = "Highlight";
    clip->length = 0.8f;
    clip->loop = true;
    auto& track = clip->Track("Glow");
    track.positions = {{0.0f, {0, 0, 0}}, {0.4f, {0, 6, 0}}, {0.8f, {0, 0, 0}}};
    track.rotations = {{0.0f, eng::EulerDegrees({0, 0, -3})}, {0.4f, eng::EulerDegrees({0, 0, 3})},
                       {0.8f, eng::EulerDegrees({0, 0, -3})}};
    auto c = std::make_shared<eng::anim::Controller>();
    c->name = "ButtonHighlight";
    c->AddState("Highlight", eng::anim::Motion::FromClip(clip));
    c->Finalize();
    return c;
}

// Adds the glow child (after the lock icon and label) and the highlight animator, off.
// The glow is a bar under the tile, clear of its label and of the tile's rounded corners.
void AddHighlight(SceneObject* button, const std::shared_ptr<const eng::anim::Controller>& controller,
                  Vec2 size) {
    Img(button, "Glow", {0.5f, 0}, {0, -16}, {size.x * 0.8f, 14}, {1, 0.85f, 0.2f, 1})->SetActive(false);
    auto* a = button->AddComponent<eng::anim::Animator>();
    a->SetController(controller);
    a->SetEnabled(false);
}

SceneObject* BackButton(SceneObject* panel) {
    return Button(panel, "Back", "Back", {}, {0, 1}, {120, -80}, {180, 90}, "Back", kRed);
}

// A lock badge in a button's top-right corner, clear of its label; hidden until the lock
// refresh shows it (the locked button is greyed as well).
SceneObject* LockIcon(SceneObject* button) {
    SceneObject* lock = Img(button, "Lock", {1, 1}, {-34, -34}, {60, 60}, kLockColour);
    Img(lock, "LockSymbol", kCentre, {0, 0}, {44, 44}, {1, 1, 1, 1}, "UI/lock");
    lock->SetActive(false);
    return lock;
}

void BuildModes(MainmenuHandler* menu, SceneObject* canvas) {
    const auto highlight = HighlightController();
    SceneObject* panel = Panel(canvas, "ModeSelectionPannel", kPanelColour, true);
    menu->ModeSelectionPannel = panel;
    Txt(panel, "ModeTitle", "Select Mode", {0.5f, 1}, {0, -90}, {900, 100}, 70);
    BackButton(panel);

    int index = 0;
    for (const ModeData& d : kModes) {
        const float x = -630.0f + 420.0f * float(index);
        SceneObject* modeButton = Button(panel, fmt::format("SelectMode:{}", index), "SelectMode", index, kCentre,
                                         {x, 40}, {360, 360}, {});
        SceneObject* lock = LockIcon(modeButton); // first child: the lock icon
        Txt(modeButton, "Label", d.name, kCentre, {0, 0}, {340, 80}, 48);
        AddHighlight(modeButton, highlight, {360, 360});
        if (d.price != 0) {
            // Unlock by a rewarded video: the press makes the mode the video's target, the
            // watched video opens it.
            // On the lock badge, so it is offered only while the mode is locked; drawn under the
            // tile (the badge sits at the tile's top-right corner, 146 px right and up of its centre).
            SceneObject* watch = Button(lock, fmt::format("Watchvideounlockmode:{}", index), "Watchvideounlockmode",
                                        index, kCentre, {-146, -416}, {300, 90}, "Watch video", kGreen);
            auto* video = watch->AddComponent<WatchVideoControl>();
            video->notReadyLine = "No rewarded video ready; mode stays locked";
            const int mode = index;
            video->grantAtPress = [menuRef = eng::Ref<MainmenuHandler>(menu), mode]() -> std::function<void()> {
                return [menuRef, mode] {
                    if (MainmenuHandler* m = menuRef.get()) {
                        m->Watchvideounlockmode(mode);
                        m->RewardUnlockModes();
                    }
                };
            };
        }

        MainmenuHandler::ModeHandler rec;
        rec.Modes = modeButton;
        rec.LevelPlayerPref = d.levelKey;
        rec.UnlockPlayerPref = d.unlockKey;

        SceneObject* levels = Panel(canvas, fmt::format("LevelSelectionPannel{}", index), kPanelColour, true);
        levels->SetActive(false);
        Txt(levels, "LevelTitle", fmt::format("{}: select level", d.name), {0.5f, 1}, {0, -90},
                     {1100, 100}, 70);
        BackButton(levels);
        for (int l = 0; l < kLevelsPerMode; ++l) {
            const float lx = -720.0f + 360.0f * float(l % 5);
            const float ly = l < 5 ? 120.0f : -160.0f;
            SceneObject* b = Button(levels, fmt::format("SelectLevels:{}", l), "SelectLevels", l, kCentre, {lx, ly},
                                    {240, 220}, {});
            Txt(b, "Label", std::to_string(l + 1), kCentre, {0, 0}, {220, 200}, 90); // first child
            LockIcon(b);                                                                        // second child
            AddHighlight(b, highlight, {240, 220});
            rec.Levels.push_back(b);
        }
        rec.LevelSelectionPannel = levels;
        menu->_ModeHandler->push_back(std::move(rec));
        menu->ModePrice.push_back(d.price);
        ++index;
    }
}

// Outfit choices: team kits, three per garment and for the ball.
constexpr const char* kShirtKits[] = {"Brazil", "Germany", "Argentina"};
constexpr const char* kPantKits[] = {"Italy", "France", "England"};
constexpr const char* kShoesKits[] = {"Netherlands", "Spain", "Japan"};
constexpr const char* kGlovesKits[] = {"Mexico", "Portugal", "Korea"};
constexpr const char* kSocksKits[] = {"Uruguay", "Belgium", "Nigeria"};
constexpr const char* kFootballKits[] = {"USA", "Ghana", "Croatia"};

SceneObject* TexturePanel(SceneObject* parent, const char* name, const char* select, const char* const* kits,
                          MainmenuHandler::PlayerTextures& textures) {
    SceneObject* p = Img(parent, name, {1, 0.5f}, {-300, -60}, {420, 520}, kPanelColour, {}, true);
    p->SetActive(false);
    for (int i = 0; i < kTexturesPerGarment; ++i) {
        Button(p, fmt::format("{}:{}", select, i), select, i, {0.5f, 1}, {0, -100.0f - 150.0f * float(i)},
               {300, 120}, fmt::format("Style {}", i + 1));
        auto tex = eng::Texture::Load(std::string("Uniform/UniformFootball_") + kits[i]);
        if (!tex) tex = eng::Texture::Named(std::string("Uniform/UniformFootball_") + kits[i]);
        textures._Texture.push_back(std::move(tex));
    }
    return p;
}

void BuildPlayerSelection(MainmenuHandler* menu, eng::World& w, SceneObject* canvas) {
    SceneObject* panel = Panel(canvas, "vehicleSelectionPannel", {0.05f, 0.12f, 0.22f, 0.35f}, false);
    menu->vehicleSelectionPannel = panel;
    Txt(panel, "PlayerTitle", "Select Player", {0.5f, 1}, {0, -90}, {900, 100}, 70);
    BackButton(panel);
    Button(panel, "LeftVehicleSelection", "LeftVehicleSelection", {}, {0, 0.5f}, {300, 0}, {150, 150}, "<");
    // Clear of the outfit editor's panels on the right.
    Button(panel, "RightVehicleSelection", "RightVehicleSelection", {}, {1, 0.5f}, {-860, 0}, {150, 150}, ">");
    menu->Vehiclelock = Img(panel, "Vehiclelock", kCentre, {-200, 80}, {160, 160}, {1, 1, 1, 1}, "UI/lock");
    menu->VehiclePriceText =
        Txt(panel, "VehiclePriceText", "0", kCentre, {-200, -60}, {400, 90}, 60)->GetComponent<ui::Text>();
    menu->VehicleSelection =
        Button(panel, "SelectVehicle", "SelectVehicle", {}, {0.5f, 0}, {-200, 120}, {360, 120}, "Select", kGreen);
    menu->vehicleBuyButton =
        Button(panel, "BuyVehicle", "BuyVehicle", {}, {0.5f, 0}, {-400, 120}, {340, 120}, "Buy");
    // Unlock by a rewarded video: the watched video unlocks the player shown at the press.
    menu->VehicleBuyVideoButton = Btn(panel, "UnlockWithWatchVideo", {}, {}, {0.5f, 0}, {0, 120}, {340, 120},
                                      "Watch video", kGreen);
    auto* video = menu->VehicleBuyVideoButton->AddComponent<WatchVideoControl>();
    video->notReadyLine = "No rewarded video ready; player stays locked";
    video->grantAtPress = [menuRef = eng::Ref<MainmenuHandler>(menu)]() -> std::function<void()> {
        MainmenuHandler* m = menuRef.get();
        if (!m) return nullptr;
        const int player = m->VehiclesCount;
        return [menuRef, player] {
            if (MainmenuHandler* mm = menuRef.get()) mm->UnlockWithWatchVideoFor(player);
        };
    };

    // The outfit editor.
    auto& ph = menu->_PlayerHandler;
    // Below the coin counter, which stays over every screen.
    Button(panel, "Suiting_Click", "Suiting_Click", {}, {1, 1}, {-420, -200}, {260, 100}, "Outfit");
    Button(panel, "Football_Click", "Football_Click", {}, {1, 1}, {-150, -200}, {260, 100}, "Ball");
    SceneObject* suiting = Img(panel, "_SuitingPannel", {1, 0.5f}, {-640, -60}, {240, 640}, kPanelColour,
                                         {}, true);
    suiting->SetActive(false);
    ph._SuitingPannel = suiting;
    const char* garments[] = {"Shirt_Click", "Pants_Click", "Shoes_Click", "Gloves_Click", "Socks_Click"};
    const char* labels[] = {"Shirt", "Pants", "Shoes", "Gloves", "Socks"};
    for (int i = 0; i < 5; ++i)
        Button(suiting, garments[i], garments[i], {}, {0.5f, 1}, {0, -80.0f - 120.0f * float(i)}, {200, 100},
               labels[i]);
    ph.Shirt_Pannel = TexturePanel(panel, "Shirt_Pannel", "Select_Shirt", kShirtKits, ph._ShirtTextures);
    ph.Pant_Pannel = TexturePanel(panel, "Pant_Pannel", "Select_Pant", kPantKits, ph._PantTextures);
    ph.Shoes_Pannel = TexturePanel(panel, "Shoes_Pannel", "Select_Shoes", kShoesKits, ph._ShoesTextures);
    ph.Gloves_Pannel = TexturePanel(panel, "Gloves_Pannel", "Select_Gloves", kGlovesKits, ph._GlovesTextures);
    ph.Socks_Pannel = TexturePanel(panel, "Socks_Pannel", "Select_Shocks", kSocksKits, ph._SocksTextures);
    ph._FootballPannel =
        TexturePanel(panel, "_FootballPannel", "Select_Football", kFootballKits, ph._FootballTexture);
    auto material = [](const char* name, const MainmenuHandler::PlayerTextures& t) {
        auto m = std::make_shared<eng::Material>("Diffuse", name);
        m->SetMainTexture(t._Texture.front());
        return m;
    };
    ph.ShirtMaterial = material("Shirt", ph._ShirtTextures);
    ph.PantMaterial = material("Pant", ph._PantTextures);
    ph.ShoesMaterial = material("Shoes", ph._ShoesTextures);
    ph.GlovesMaterial = material("Gloves", ph._GlovesTextures);
    ph.SocksMaterial = material("Socks", ph._SocksTextures);
    ph._FootballMaterial = material("Football", ph._FootballTexture);

    // Messages over the panel.
    SceneObject* cash = Txt(panel, "NotEnoughCash", "Not enough coins", kCentre, {-200, 300}, {700, 90}, 60);
    cash->GetComponent<ui::Text>()->color = {1, 0.3f, 0.3f, 1};
    cash->SetActive(false);
    menu->NotEnoughCash = cash;
    SceneObject* unlocked = Panel(panel, "UnlockVehiclePannel", kOverlayColour, true);
    Txt(unlocked, "UnlockedText", "Player unlocked!", kCentre, {0, 60}, {900, 120}, 80);
    SceneObject* ok = Btn(unlocked, "CloseUnlockVehiclePannel", {}, {}, kCentre, {0, -120}, {300, 120},
                                     "OK", kGreen);
    eng::Ref<SceneObject> unlockedRef(unlocked);
    ok->GetComponent<ui::Button>()->onClick.Add(menu, [unlockedRef] {
        if (SceneObject* p = unlockedRef.get()) p->SetActive(false);
    });
    unlocked->SetActive(false);
    menu->UnlockVehiclePannel = unlocked;

    // The stage: a camera on the footballer standing left of the panel's controls.
    SceneObject* cam = w.CreateObject("MenuCamera");
    cam->AddComponent<eng::Camera>()->fieldOfView = 40;
    cam->transform().SetPosition({1.2f, 1.1f, -5.5f});
    cam->transform().LookAt({1.2f, 0.9f, 0});

    // The footballer models; only the browsed (and the saved) one is shown.  Each wears
    // the shared outfit materials and has his own skin, hair, build and boots.
    std::string error;
    const std::shared_ptr<const eng::anim::AnimationSet> players =
        eng::anim::SharedAnimationResource("Players/players", &error);
    if (!players) eng::Logf("Player animations not loaded: {}", error);
    for (size_t i = 0; i < std::size(kPlayerPrices); ++i) {
        SceneObject* model = w.CreateObject(fmt::format("Player{}", i));
        model->transform().SetPosition({0, 0, 0});
        if (players) {
            eng::anim::BuildRig(w, *model, *players);
            auto* animator = model->AddComponent<eng::anim::Animator>();
            animator->BindSkeleton(model->transform());
            animator->SetController(players->controller("ShopPlayer"));
        }
        FigureLook look = ShopPlayerLook(int(i));
        look.shirt = ph.ShirtMaterial;
        look.shorts = ph.PantMaterial;
        look.socks = ph.SocksMaterial;
        look.boots = ph.ShoesMaterial;
        look.numberBack = NumberMaterial(ShopPlayerNumber(int(i))); // bare hands: gloves are a keeper's
        DressFigure(w, *model, look);
        NoFlatShadows(*model);
        AddBlobShadow(w, *model, kShopPlayerBlob); // under his feet (a flat shadow fell beside them)
        model->transform().SetLocalScale(eng::Vec3(1, 1, 1) * (0.96f + 0.04f * look.build));
        auto part = [&](const char* name, std::shared_ptr<eng::Mesh> mesh, std::shared_ptr<eng::Material> mat,
                        eng::Vec3 pos) {
            SceneObject* o = w.CreateObject(name, model);
            o->transform().SetLocalPosition(pos);
            auto* r = o->AddComponent<eng::MeshRenderer>();
            r->mesh = std::move(mesh);
            r->sharedMaterials = {std::move(mat)};
        };
        part("Football", eng::Mesh::Sphere(0.11f), ph._FootballMaterial, {0.35f, 0.11f, -0.3f});
        model->SetActive(false);
        menu->vehicles.push_back(model);
        menu->VehiclePrice.push_back(kPlayerPrices[i]);
    }
}

void BuildMainMenu(eng::World& w) {
    // Added here: animators on hidden panels are created later, while the UI runs a press.
    eng::anim::AnimationSystem::Ensure(w);
    w.CreateObject("LoadScene")->AddComponent<LoadScene>();

    SceneObject* handlerObj = w.CreateObject("MainmenuHandler");
    // Fields are set before the handler's creation step runs (after the build).
    auto* menu = handlerObj->AddComponent<MainmenuHandler>();
    menu->_MainState = MainmenuHandler::MainStates::MainMenu;
    menu->VehiclesCount = 0;
    menu->ModesCount = 0;
    menu->RateUsURL = GameLinks::RateUs;
    menu->PrivacyPolicyURL = GameLinks::PrivacyPolicy;
    menu->MoreGamesURL = GameLinks::MoreGames;

    SceneObject* canvas = ui::MakeCanvas(w, "MenuCanvas", kRef, 0);

    // Coins, always on top of the screens.
    SceneObject* main = Panel(canvas, "MainMenuPannel", {0.05f, 0.2f, 0.1f, 0.6f}, false);
    menu->MainMenuPannel = main;
    Txt(main, "Logo", "FREE KICK", {0.5f, 1}, {0, -200}, {1200, 220}, 160);
    SceneObject* bright = Txt(main, "LogoBright", "FREE KICK", {0.5f, 1}, {0, -200}, {1200, 220}, 164);
    bright->GetComponent<ui::Text>()->color = {1, 1, 0.6f, 1};
    bright->SetActive(false);
    menu->LogoBright = bright;
    Button(main, "VehicleSelection_State", "VehicleSelection_State", {}, kCentre, {0, 0}, {480, 160}, "Play", kGreen);
    Button(main, "Setting_State", "Setting_State", {}, {0, 0}, {200, 120}, {260, 110}, "Settings");
    Button(main, "Store", "Store", {}, {0, 0}, {500, 120}, {260, 110}, "Store");
    Button(main, "Rateus_State", "Rateus_State", {}, {1, 0}, {-800, 120}, {280, 96}, "Rate us");
    Button(main, "MoreGames_State", "MoreGames_State", {}, {1, 0}, {-500, 120}, {280, 96}, "More games");
    Button(main, "PrivacyPolicy_State", "PrivacyPolicy_State", {}, {1, 0}, {-200, 120}, {280, 96}, "Privacy");
    Button(main, "Exit_State", "Exit_State", {}, {0, 1}, {120, -80}, {180, 90}, "Exit", kRed);

    SceneObject* exitPanel = Panel(canvas, "ExitPannel", kOverlayColour, true);
    Txt(exitPanel, "ExitText", "Do you want to quit?", kCentre, {0, 120}, {1100, 120}, 80);
    Button(exitPanel, "Yes", "Yes", {}, kCentre, {-220, -100}, {300, 130}, "Yes", kRed);
    Button(exitPanel, "No", "No", {}, kCentre, {220, -100}, {300, 130}, "No", kGreen);
    exitPanel->SetActive(false);
    menu->ExitPannel = exitPanel;

    SceneObject* privacy = Panel(canvas, "PrivacyPolicyPannel", kPanelColour, true);
    Txt(privacy, "PrivacyText", "We respect your privacy.", kCentre, {0, 0}, {1400, 120}, 60);
    privacy->SetActive(false);
    menu->PrivacyPolicyPannel = privacy;
    SceneObject* rate = Panel(canvas, "RateusPannel", kPanelColour, true);
    Txt(rate, "RateText", "Enjoying the game? Rate us!", kCentre, {0, 0}, {1400, 120}, 60);
    rate->SetActive(false);
    menu->RateusPannel = rate;

    BuildPlayerSelection(menu, w, canvas);
    menu->vehicleSelectionPannel->SetActive(false);
    BuildModes(menu, canvas);
    menu->ModeSelectionPannel->SetActive(false);

    SceneObject* settings = Panel(canvas, "SettingPanel", kOverlayColour, true);
    Txt(settings, "SettingTitle", "Settings", {0.5f, 1}, {0, -120}, {900, 120}, 80);
    Txt(settings, "Version", "Free Kick 1.0", kCentre, {0, 60}, {800, 100}, 50);
    SceneObject* closeSettings =
        Button(settings, "SettingPanelClose", "SettingPanelClose", {}, kCentre, {0, -200}, {300, 120}, "Close", kRed);
    // Closing the settings only hides their panel; the player lands back on the main menu,
    // which is under the panel until it goes.
    closeSettings->GetComponent<ui::Button>()->onClick.Add(menu, [menu] { menu->MainMenu_State(); });
    settings->SetActive(false);
    menu->SettingPanel = settings;

    SceneObject* store = Panel(canvas, "StorePanel", kOverlayColour, true);
    Txt(store, "StoreTitle", "Store", {0.5f, 1}, {0, -120}, {900, 120}, 80);
    Button(store, "Removeads", "Removeads", {}, kCentre, {0, 60}, {420, 130}, "Remove ads");
    Button(store, "StoreClose", "StoreClose", {}, kCentre, {0, -200}, {300, 120}, "Close", kRed);
    store->SetActive(false);
    menu->StorePanel = store;

    // The coin counter stays visible over every screen.
    Img(canvas, "CoinIcon", {1, 1}, {-330, -70}, {80, 80}, {1, 1, 1, 1}, "UI/coin");
    menu->TotalPrice = Txt(canvas, "TotalPrice", "0", {1, 1}, {-160, -70}, {240, 90}, 60)
                           ->GetComponent<ui::Text>();

    // Full-screen overlays last, so they lie over everything and take every press.
    SceneObject* loading = Panel(canvas, "LoadingPannel", {0, 0, 0, 1}, true);
    Txt(loading, "LoadingText", "Loading...", kCentre, {0, 0}, {900, 140}, 90);
    loading->SetActive(false);
    menu->LoadingPannel = loading;
    SceneObject* extra = Panel(canvas, "ExtraLoadingPannel", {0, 0, 0, 1}, true);
    Txt(extra, "ExtraLoadingText", "Loading...", kCentre, {0, 0}, {900, 140}, 90);
    extra->SetActive(false);
    menu->ExtraLoadingPannel = extra;

    // Artwork, swatches, prices, sound (scenes/MainMenuLook.cpp).
    AddMainMenuLookAndSound(w, *menu, canvas);
}

} // namespace

void RegisterMainMenuScene(eng::World& world) {
    world.scenes().Register({"MainMenu", BuildMainMenu, {"Splash"}});
}
