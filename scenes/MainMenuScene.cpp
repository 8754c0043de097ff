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
#include "engine/ui/Spinner.h"
#include "engine/ui/Theme.h"
#include "flow/LevelTileInfo.h"
#include "flow/ModeHandler.h"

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

namespace theme = ui::theme;
using theme::Role;

const Vec2 kRef{1920, 1080};
const Vec2 kCentre{0.5f, 0.5f};
const Vec4 kPanelColour{0.05f, 0.12f, 0.22f, 0.92f};
const Vec4 kLockColour = theme::kLockBadge;
const Vec4 kGreen = theme::kPrimary;
const Vec4 kRed = theme::kDanger;
const char* const kModeArt[] = {"UI/mode_freekick", "UI/mode_duel", "UI/mode_keeper", "UI/mode_demo"};
const Vec2 kModeTile{380, 380};
const Vec2 kLevelTile{250, 250};
const Vec2 kBottomButton{300, 150};   // the main menu's bottom row: icon over label
const Vec2 kPlayerButton{340, theme::kMinControl};  // Buy, Select, Watch video
const Vec2 kOutfitButton{260, theme::kMinControl};
const Vec2 kGarmentButton{200, theme::kMinControl};
const Vec2 kStyleButton{300, theme::kMinControl};
const Vec2 kOfferButton{460, theme::kMinControl}; // an offer's control in the store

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

// A control with its icon left of its label, at the size of its role.
SceneObject* IconButton(SceneObject* parent, const std::string& name, const char* op, eng::OpArg arg, Vec2 anchor,
                        Vec2 pos, Vec2 size, const std::string& label, const char* icon, Vec4 colour) {
    return &ui::MakeIconButton(parent, name, Op(op), std::move(arg), label, std::string("UI/icon_") + icon,
                               ui::Box{anchor, pos, size}, colour)->object();
}

// A control of the bottom row: its icon over its label.
SceneObject* RowButton(SceneObject* parent, const char* op, float x, const std::string& label, const char* icon,
                       Vec4 colour) {
    SceneObject* b = Button(parent, op, op, {}, {0.5f, 0}, {x, kBottomButton.y * 0.5f + 30}, kBottomButton, {}, colour);
    Img(b, "Icon", {0.5f, 1}, {0, -48}, {64, 64}, {1, 1, 1, 1}, std::string("UI/icon_") + icon);
    Txt(b, "Label", label, {0.5f, 0}, {0, 38}, {kBottomButton.x - 24, 56}, 40);
    return b;
}

SceneObject* BackButton(SceneObject* panel) {
    const Vec2 size = theme::Size(Role::Corner);
    return IconButton(panel, "Back", "Back", {}, {0, 1}, {size.x * 0.5f + 30, -size.y * 0.5f - 30}, size, "Back",
                      "back", kRed);
}

// A round lock badge inside a tile's top-right corner, clear of its label; hidden until
// the lock refresh shows it (the locked tile is greyed as well).
SceneObject* LockIcon(SceneObject* button) {
    SceneObject* lock = Img(button, "Lock", {1, 1}, {-40, -40}, {60, 60}, kLockColour);
    lock->GetComponent<ui::Image>()->look = ui::Look::Badge;
    Img(lock, "LockSymbol", kCentre, {0, 0}, {42, 42}, {1, 1, 1, 1}, "UI/lock");
    lock->SetActive(false);
    return lock;
}

// A tile's face: rounded, with a rim.
void TileLook(SceneObject* button, Vec4 colour = theme::kTile) {
    auto* img = button->GetComponent<ui::Image>();
    img->color = colour;
    img->look = ui::Look::Tile;
    img->rounding = theme::kTileRounding;
}

// A card over a veil: the panel object (shown and hidden by the menu) and its card.
SceneObject* CardPanel(SceneObject* canvas, const std::string& name, const std::string& title, Vec2 size,
                       SceneObject** card) {
    SceneObject* p = ui::MakeScrim(canvas, name);
    *card = ui::MakeCard(p, name + "Card", title, ui::Box{kCentre, {0, 0}, size});
    return p;
}

// The designed wait: the screen dimmed behind the game's title and a spinner.
SceneObject* LoadingOverlay(SceneObject* canvas, const std::string& name, const std::string& textName) {
    SceneObject* p = ui::MakeScrim(canvas, name, {0.01f, 0.03f, 0.08f, 0.9f});
    Txt(p, name + "Title", "FREE KICK", kCentre, {0, 200}, {1200, 180}, 140)->GetComponent<ui::Text>()->color = theme::kGold;
    SceneObject* spin = Img(p, "Spinner", kCentre, {0, -20}, {180, 180}, {1, 1, 1, 0});
    spin->AddComponent<ui::Spinner>();
    Txt(p, textName, "Loading...", kCentre, {0, -200}, {900, 100}, 60)->GetComponent<ui::Text>()->color = theme::kSoftText;
    return p;
}

void BuildModes(MainmenuHandler* menu, SceneObject* canvas) {
    const auto highlight = HighlightController();
    SceneObject* panel = Panel(canvas, "ModeSelectionPannel", kPanelColour, true);
    menu->ModeSelectionPannel = panel;
    Txt(panel, "ModeTitle", "Select Mode", {0.5f, 1}, {0, -95}, {900, 110}, 76);
    BackButton(panel);

    int index = 0;
    for (const ModeData& d : kModes) {
        const float x = -660.0f + 440.0f * float(index);
        SceneObject* modeButton = Button(panel, fmt::format("SelectMode:{}", index), "SelectMode", index, kCentre,
                                         {x, 60}, kModeTile, {});
        // The tile is a picture of the mode's scene, its name on a plate at the bottom.
        TileLook(modeButton, {1, 1, 1, 1});
        modeButton->GetComponent<ui::Image>()->sprite = kModeArt[index % 4];
        SceneObject* lock = LockIcon(modeButton); // first child: the lock icon
        SceneObject* plate = Img(modeButton, "NamePlate", {0.5f, 0}, {0, 66}, {kModeTile.x - 40, 96},
                                 {0.03f, 0.08f, 0.16f, 0.8f});
        plate->GetComponent<ui::Image>()->look = ui::Look::Tile;
        plate->GetComponent<ui::Image>()->rounding = 24;
        Txt(plate, "Label", d.name, kCentre, {0, 0}, {kModeTile.x - 80, 80}, 50);
        AddHighlight(modeButton, highlight, kModeTile);
        if (d.price != 0) {
            // Unlock by a rewarded video: the press makes the mode the video's target, the
            // watched video opens it.
            // On the lock badge, so it is offered only while the mode is locked; drawn under the
            // tile (the badge sits inside the tile's top-right corner).
            const Vec2 badge{kModeTile.x * 0.5f - 40, kModeTile.y * 0.5f - 40};
            SceneObject* watch = IconButton(lock, fmt::format("Watchvideounlockmode:{}", index), "Watchvideounlockmode",
                                            index, kCentre, Vec2{0, -kModeTile.y * 0.5f - 110} - badge,
                                            kPlayerButton, "Watch video", "video", kGreen);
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
        Txt(levels, "LevelTitle", fmt::format("{}: select level", d.name), {0.5f, 1}, {0, -95},
                     {1100, 110}, 76);
        BackButton(levels);
        for (int l = 0; l < kLevelsPerMode; ++l) {
            const float lx = -660.0f + 330.0f * float(l % 5);
            const float ly = l < 5 ? 130.0f : -170.0f;
            SceneObject* b = Button(levels, fmt::format("SelectLevels:{}", l), "SelectLevels", l, kCentre, {lx, ly},
                                    kLevelTile, {});
            TileLook(b);
            Txt(b, "Label", std::to_string(l + 1), {0.5f, 1}, {0, -72}, {130, 100}, 72); // first child
            LockIcon(b);                                                                   // second child
            AddHighlight(b, highlight, kLevelTile);
            if (index == 0) {
                // The free kick's levels: the goals they ask for, a wall where they have one,
                // and the stars the player has earned there.
                const ModeHandler::LevelRow& row = ModeHandler::kLevelTable[l];
                Txt(b, "Goals", row.goals == 1 ? "1 goal" : fmt::format("{} goals", row.goals), {0.5f, 0}, {0, 92},
                    {210, 48}, 34)->GetComponent<ui::Text>()->color = theme::kSoftText;
                if (row.wallKick) Img(b, "Wall", {0, 1}, {42, -42}, {52, 52}, {1, 1, 1, 0.9f}, "UI/icon_wall");
                auto* info = b->AddComponent<LevelTileInfo>();
                info->levelKey = d.levelKey;
                info->level = l;
                for (int k = 0; k < 3; ++k) {
                    SceneObject* star = Img(b, fmt::format("TileStar{}", k), {0.5f, 0}, {-58.0f + 58.0f * float(k), 40},
                                            {48, 48}, {1, 1, 1, 0.35f}, "UI/icon_star_empty");
                    Img(star, "Earned", kCentre, {0, 0}, {48, 48}, theme::kGold, "UI/icon_star")->SetActive(false);
                    info->stars.push_back(star);
                }
            }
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
        Button(p, fmt::format("{}:{}", select, i), select, i, {0.5f, 1}, {0, -100.0f - 155.0f * float(i)},
               kStyleButton, fmt::format("Style {}", i + 1));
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
    menu->VehicleSelection = IconButton(panel, "SelectVehicle", "SelectVehicle", {}, {0.5f, 0}, {-200, 125},
                                        kPlayerButton, "Select", "check", kGreen);
    menu->vehicleBuyButton = IconButton(panel, "BuyVehicle", "BuyVehicle", {}, {0.5f, 0}, {-380, 125}, kPlayerButton,
                                        "Buy", "store", theme::kSecondary);
    // Unlock by a rewarded video: the watched video unlocks the player shown at the press.
    menu->VehicleBuyVideoButton = &ui::MakeIconButton(panel, "UnlockWithWatchVideo", {}, {}, "Watch video",
                                                      "UI/icon_video", ui::Box{{0.5f, 0}, {0, 125}, kPlayerButton},
                                                      kGreen)->object();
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
    Button(panel, "Suiting_Click", "Suiting_Click", {}, {1, 1}, {-460, -210}, kOutfitButton, "Outfit");
    Button(panel, "Football_Click", "Football_Click", {}, {1, 1}, {-180, -210}, kOutfitButton, "Ball");
    SceneObject* suiting = Img(panel, "_SuitingPannel", {1, 0.5f}, {-640, -110}, {240, 740}, kPanelColour,
                                         {}, true);
    suiting->SetActive(false);
    ph._SuitingPannel = suiting;
    const char* garments[] = {"Shirt_Click", "Pants_Click", "Shoes_Click", "Gloves_Click", "Socks_Click"};
    const char* labels[] = {"Shirt", "Pants", "Shoes", "Gloves", "Socks"};
    for (int i = 0; i < 5; ++i)
        Button(suiting, garments[i], garments[i], {}, {0.5f, 1}, {0, -80.0f - 142.0f * float(i)}, kGarmentButton,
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
    SceneObject* unlockedCard = nullptr;
    SceneObject* unlocked = CardPanel(panel, "UnlockVehiclePannel", "New player", {1000, 560}, &unlockedCard);
    Txt(unlockedCard, "UnlockedText", "Player unlocked!", kCentre, {0, 40}, {900, 120}, 80);
    SceneObject* ok = &ui::MakeIconButton(unlockedCard, "CloseUnlockVehiclePannel", {}, {}, "OK", "UI/icon_check",
                                          ui::Box{kCentre, {0, -160}, theme::Size(Role::Row)}, kGreen)->object();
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

    SceneObject* main = Panel(canvas, "MainMenuPannel", {0.05f, 0.2f, 0.1f, 0.6f}, false);
    menu->MainMenuPannel = main;
    Txt(main, "Logo", "FREE KICK", {0.5f, 1}, {0, -220}, {1200, 220}, 160);
    SceneObject* bright = Txt(main, "LogoBright", "FREE KICK", {0.5f, 1}, {0, -220}, {1200, 220}, 164);
    bright->GetComponent<ui::Text>()->color = {1, 1, 0.6f, 1};
    bright->SetActive(false);
    menu->LogoBright = bright;
    IconButton(main, "VehicleSelection_State", "VehicleSelection_State", {}, kCentre, {0, 20}, {520, 170}, "Play",
               "play", kGreen);
    // The bottom row: one size, one baseline.
    RowButton(main, "Setting_State", -720, "Settings", "settings", theme::kSecondary);
    RowButton(main, "Store", -360, "Store", "store", theme::kSecondary);
    RowButton(main, "Rateus_State", 0, "Rate us", "star", theme::kQuiet);
    RowButton(main, "MoreGames_State", 360, "More games", "more", theme::kQuiet);
    RowButton(main, "PrivacyPolicy_State", 720, "Privacy", "privacy", theme::kQuiet);
    const Vec2 corner = theme::Size(Role::Corner);
    IconButton(main, "Exit_State", "Exit_State", {}, {0, 1}, {corner.x * 0.5f + 30, -corner.y * 0.5f - 30}, corner,
               "Exit", "exit", kRed);

    SceneObject* card = nullptr;
    SceneObject* exitPanel = CardPanel(canvas, "ExitPannel", "Leaving?", {1000, 560}, &card);
    Txt(card, "ExitText", "Do you want to quit?", kCentre, {0, 40}, {900, 110}, 64);
    const Vec2 row = theme::Size(Role::Row);
    IconButton(card, "Yes", "Yes", {}, kCentre, {-200, -160}, row, "Yes", "exit", kRed);
    IconButton(card, "No", "No", {}, kCentre, {200, -160}, row, "No", "back", kGreen);
    exitPanel->SetActive(false);
    menu->ExitPannel = exitPanel;

    SceneObject* privacy = CardPanel(canvas, "PrivacyPolicyPannel", "Privacy", {1200, 480}, &card);
    Txt(card, "PrivacyText", "We respect your privacy.", kCentre, {0, -40}, {1100, 120}, 60);
    privacy->SetActive(false);
    menu->PrivacyPolicyPannel = privacy;
    SceneObject* rate = CardPanel(canvas, "RateusPannel", "Rate us", {1200, 480}, &card);
    Txt(card, "RateText", "Enjoying the game? Rate us!", kCentre, {0, -40}, {1100, 120}, 60);
    rate->SetActive(false);
    menu->RateusPannel = rate;

    BuildPlayerSelection(menu, w, canvas);
    menu->vehicleSelectionPannel->SetActive(false);
    BuildModes(menu, canvas);
    menu->ModeSelectionPannel->SetActive(false);

    // Settings: the sound switches with their labels (scenes/MainMenuLook.cpp), the game's
    // version and the privacy policy's link.
    SceneObject* settings = CardPanel(canvas, "SettingPanel", "Settings", {1100, 900}, &card);
    Txt(card, "Version", "Free Kick 1.0", kCentre, {-200, -150}, {500, 70}, 44)->GetComponent<ui::Text>()->color =
        theme::kSoftText;
    IconButton(card, "PrivacyPolicy_State", "PrivacyPolicy_State", {}, kCentre, {220, -150}, row, "Privacy", "privacy",
               theme::kQuiet);
    SceneObject* closeSettings = IconButton(card, "SettingPanelClose", "SettingPanelClose", {}, {0.5f, 0},
                                            {0, row.y * 0.5f + 40}, row, "Close", "back", kRed);
    // Closing the settings only hides their panel; the player lands back on the main menu,
    // which is under the panel until it goes.
    closeSettings->GetComponent<ui::Button>()->onClick.Add(menu, [menu] { menu->MainMenu_State(); });
    settings->SetActive(false);
    menu->SettingPanel = settings;

    // The store: each offer a card saying what it gives.
    SceneObject* store = CardPanel(canvas, "StorePanel", "Store", {1100, 900}, &card);
    SceneObject* offer = Img(card, "RemoveAdsCard", kCentre, {0, 50}, {960, 370}, theme::kTile);
    TileLook(offer);
    Img(offer, "RemoveAdsIcon", {0, 0.5f}, {130, 0}, {160, 160}, theme::kGold, "UI/icon_noads");
    Txt(offer, "RemoveAdsTitle", "Remove ads", {0, 0.5f}, {560, 125}, {600, 80}, 58);
    ui::MakeText(offer, "RemoveAdsText", "No more ads between levels and screens.", ui::Box{{0, 0.5f}, {560, 35}, {600, 96}},
                 36, theme::kSoftText);
    IconButton(offer, "Removeads", "Removeads", {}, {0, 0.5f}, {560, -100}, kOfferButton, "Remove ads", "noads", kGreen);
    IconButton(card, "StoreClose", "StoreClose", {}, {0.5f, 0}, {0, row.y * 0.5f + 40}, row, "Close", "back", kRed);
    store->SetActive(false);
    menu->StorePanel = store;

    // The coin counter stays visible over every screen, the coin right beside its count.
    SceneObject* pill = Img(canvas, "CoinPill", {1, 1}, {-200, -95}, {320, 120}, {0.03f, 0.08f, 0.16f, 1});
    pill->GetComponent<ui::Image>()->look = ui::Look::Badge;
    Img(pill, "CoinIcon", {0, 0.5f}, {62, 0}, {84, 84}, {1, 1, 1, 1}, "UI/coin");
    menu->TotalPrice = Txt(pill, "TotalPrice", "0", {0, 0.5f}, {220, 0}, {200, 90}, 60)->GetComponent<ui::Text>();
    menu->TotalPrice->align = ui::Text::Align::Left; // right beside its coin

    // Full-screen overlays last, so they lie over everything and take every press.
    SceneObject* loading = LoadingOverlay(canvas, "LoadingPannel", "LoadingText");
    loading->SetActive(false);
    menu->LoadingPannel = loading;
    SceneObject* extra = LoadingOverlay(canvas, "ExtraLoadingPannel", "ExtraLoadingText");
    extra->SetActive(false);
    menu->ExtraLoadingPannel = extra;

    // Artwork, swatches, prices, sound (scenes/MainMenuLook.cpp).
    AddMainMenuLookAndSound(w, *menu, canvas);
}

} // namespace

void RegisterMainMenuScene(eng::World& world) {
    world.scenes().Register({"MainMenu", BuildMainMenu, {"Splash"}});
}
