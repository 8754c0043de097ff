#pragma once
// Scenes by name: each has a builder that creates its objects, wires their
// references and sets the scene values.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class World;

struct SceneInfo {
    std::string name;
    std::function<void(World&)> build;
    /// Scenes that must have been built earlier in the run (the match reads the
    /// menu's records); --scene builds them first.
    std::vector<std::string> requires_;
};

class SceneRegistry {
public:
    void Register(SceneInfo info);
    const SceneInfo* Find(const std::string& name) const;
    std::vector<std::string> Names() const;
private:
    std::map<std::string, SceneInfo> scenes_;
};

} // namespace eng
