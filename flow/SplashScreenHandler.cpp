#include "flow/SplashScreenHandler.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "flow/PrefKeys.h"
#include "match/SoundManager.h"

namespace {
// The splash picture comes with its sting, played as the scene's music (the music
// switch governs it; the menu's tune takes over in the next scene).
void PlaySting() {
    if (SoundManager* m = SoundManager::share.get()) m->playSoundBackGround(SOUND_NAME::BG_Menu1);
}
} // namespace

void SplashScreenHandler::OnCreate() {
    RegisterOperation("SplashScreenHandler.OnAcceptButton", [this] { OnAcceptButton(); });
    RegisterOperation("SplashScreenHandler.PrivacyPolicy", [this] { PrivacyPolicy(); });
}

void SplashScreenHandler::OnStart() {
    if (eng::Prefs::GetInt(PrefKeys::SplashCount, 0) == 0) {
        PrivacyPolicy_Panel->SetActive(true);
        return; // waits for the accept control
    }
    PrivacyPolicy_Panel->SetActive(false);
    SplashScreen->SetActive(true);
    PlaySting();
    Invoke("LoadMainMenu", splashSeconds, [this] { LoadMainMenu(); });
}

void SplashScreenHandler::OnAcceptButton() {
    eng::Prefs::SetInt(PrefKeys::SplashCount, 1);
    SplashScreen->SetActive(true);
    PrivacyPolicy_Panel->SetActive(false);
    PlaySting(); // a second press finds the sting already selected and leaves it be
    // A second press while the splash shows must not queue a second load.
    CancelInvoke("LoadMainMenu");
    Invoke("LoadMainMenu", splashSeconds, [this] { LoadMainMenu(); });
}

void SplashScreenHandler::PrivacyPolicy() {
    eng::Application::OpenURL(privacyPolicyUrl);
}

void SplashScreenHandler::LoadMainMenu() {
    eng::Log("Enter ho gaya");
    eng::Time::SetTimeScale(1);
    world().LoadScene("MainMenu");
}
