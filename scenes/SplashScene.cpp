// Scene "Splash": the privacy consent (first start only) and the splash picture.
#include "ads/AdmobAdsManager.h"
#include "ads/AdsSetup.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "flow/GameLinks.h"
#include "flow/SoundSettings.h"
#include "flow/SplashScreenHandler.h"
#include "match/SoundManager.h"

using namespace eng;
using namespace eng::ui;

// Can run more than once in a run: the ads manager and the SoundManager are looked for before
// being made, while the canvas, both panels and the handler are built anew each time.
static void BuildSplash(World& w) {
    Screen::SetOrientation(Orientation::Portrait);
    // The ads manager lives from the first scene to the end of the run; only one.
    if (!AdmobAdsManager::Instance) CreateAdsManagerObject(w);
    SceneObject* canvas = MakeCanvas(w, "Canvas", {1080, 1920});

    SceneObject* splash = MakePanel(canvas, "SplashScreen", {0.05f, 0.35f, 0.12f, 1});
    MakeText(splash, "Title", "FREE KICK", Box{{0.5f, 0.6f}, {0, 0}, {900, 200}}, 140);
    MakeText(splash, "Subtitle", "Bend it past the keeper", Box{{0.5f, 0.5f}, {0, 0}, {900, 100}}, 56);
    splash->SetActive(false);

    SceneObject* consent = MakePanel(canvas, "PrivacyPolicy_Panel", {0.08f, 0.1f, 0.16f, 0.96f});
    MakeText(consent, "Heading", "Privacy policy", Box{{0.5f, 0.72f}, {0, 0}, {900, 120}}, 80);
    MakeText(consent, "Body", "Please read and accept our privacy policy to play.",
             Box{{0.5f, 0.6f}, {0, 0}, {900, 200}}, 44);
    // Both buttons name their action as text, class and method, so they can be made here before
    // the handler exists further down.
    MakeButton(consent, "PrivacyPolicy", "SplashScreenHandler.PrivacyPolicy", {}, "Read the policy",
               Box{{0.5f, 0.45f}, {0, 0}, {600, 120}}, {0.2f, 0.2f, 0.3f, 1});
    MakeButton(consent, "OnAcceptButton", "SplashScreenHandler.OnAcceptButton", {}, "Accept",
               Box{{0.5f, 0.32f}, {0, 0}, {600, 150}}, {0.1f, 0.6f, 0.25f, 1});
    consent->SetActive(false);

    // Sound: the manager with the player's switches, for the splash's sting.
    if (!w.FindComponent<SoundManager>(true)) w.CreateObject("SoundManager")->AddComponent<SoundManager>();
    // Added after the SoundManager, so one is already in the world by then; made on every build,
    // without a look-up.
    w.CreateObject("SoundSettings")->AddComponent<SoundSettings>();

    // Its fields are filled only once AddComponent has returned, so code that runs inside that
    // call cannot count on the panels or the address.
    auto* handler = w.CreateObject("SplashScreenHandler")->AddComponent<SplashScreenHandler>();
    handler->PrivacyPolicy_Panel = consent;
    handler->SplashScreen = splash;
    handler->privacyPolicyUrl = GameLinks::PrivacyPolicy;
}

// BuildSplash is local to its file; other code reaches it only through this entry.
void RegisterSplashScene(World& w) {
    w.scenes().Register({"Splash", BuildSplash, {}});
}
