#include "flow/LoadScene.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

void LoadScene::OnCreate() {
    RegisterOperation("LoadScene.LoadSceneName",
                      std::function<void(const std::string&)>([this](const std::string& n) { LoadSceneName(n); }));
}

void LoadScene::LoadSceneName(const std::string& sceneName) {
    // Every scene load starts the next scene with time running.
    eng::Time::SetTimeScale(1);
    world().LoadScene(sceneName);
}
