// Scene "Splash": the privacy consent (first start only) and the splash picture.
#include "ads/AdmobAdsManager.h"
#include "ads/AdsSetup.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Theme.h"
#include "flow/GameLinks.h"
#include "flow/SoundSettings.h"
#include "flow/SplashScreenHandler.h"
#include "match/SoundManager.h"

using namespace eng;
using namespace eng::ui;

static void BuildSplash(World& w) {
    Screen::SetOrientation(Orientation::Portrait);
    // The ads manager lives from the first scene to the end of the run; only one.
    if (!AdmobAdsManager::Instance) CreateAdsManagerObject(w);
    SceneObject* canvas = MakeCanvas(w, "Canvas", {1080, 1920});

    SceneObject* splash = MakePanel(canvas, "SplashScreen", {0.05f, 0.35f, 0.12f, 1});
    // The stadium at its own shape, taller than any phone holds, its sides beyond the edges.
    MakeImage(splash, "Backdrop", Box{{0.5f, 0.5f}, {0, 0}, {2500 * 16.f / 9.f, 2500}}, {0.75f, 0.75f, 0.8f, 1},
              "UI/menu_backdrop");
    MakeText(splash, "Title", "FREE KICK", Box{{0.5f, 0.6f}, {0, 0}, {900, 200}}, 140)->color = theme::kGold;
    MakeImage(splash, "SplashBall", Box{{0.5f, 0.4f}, {0, 0}, {200, 200}}, {1, 1, 1, 1}, "UI/ball");
    MakeText(splash, "Subtitle", "Bend it past the keeper", Box{{0.5f, 0.5f}, {0, 0}, {900, 100}}, 56);
    splash->SetActive(false);

    // The consent: a card over the splash's green, the policy's link and the acceptance.
    SceneObject* consent = MakeScrim(canvas, "PrivacyPolicy_Panel", {0.03f, 0.12f, 0.06f, 1});
    SceneObject* card = MakeCard(consent, "PrivacyCard", "Privacy policy", Box{{0.5f, 0.5f}, {0, 0}, {900, 900}});
    MakeText(card, "Body", "Please read and accept our privacy policy to play.", Box{{0.5f, 0.5f}, {0, 160}, {780, 200}},
             50, theme::kSoftText);
    MakeIconButton(card, "PrivacyPolicy", "SplashScreenHandler.PrivacyPolicy", {}, "Read the policy", "UI/icon_privacy",
                   Box{{0.5f, 0.5f}, {0, -60}, theme::Size(theme::Role::Secondary)}, theme::kQuiet);
    MakeIconButton(card, "OnAcceptButton", "SplashScreenHandler.OnAcceptButton", {}, "Accept", "UI/icon_check",
                   Box{{0.5f, 0.5f}, {0, -250}, theme::Size(theme::Role::Primary)}, theme::kPrimary);
    consent->SetActive(false);

    // Sound: the manager with the player's switches, for the splash's sting.
    if (!w.FindComponent<SoundManager>(true)) w.CreateObject("SoundManager")->AddComponent<SoundManager>();
    w.CreateObject("SoundSettings")->AddComponent<SoundSettings>();

    auto* handler = w.CreateObject("SplashScreenHandler")->AddComponent<SplashScreenHandler>();
    handler->PrivacyPolicy_Panel = consent;
    handler->SplashScreen = splash;
    handler->privacyPolicyUrl = GameLinks::PrivacyPolicy;
}

void RegisterSplashScene(World& w) {
    w.scenes().Register({"Splash", BuildSplash, {}});
}
