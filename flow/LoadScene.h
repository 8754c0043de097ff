#pragma once
// Loads any scene by name, for controls that need one ("LoadScene.LoadSceneName").
#include "engine/core/Component.h"
#include <string>

class LoadScene : public eng::Component {
public:
    void OnCreate() override;
    /// Replaces the current scene by `sceneName` (at the start of the next frame).
    void LoadSceneName(const std::string& sceneName);
};
