/*
 * Holds scene descriptions by name; registering a name again replaces the earlier entry, and Names
 * lists them in sorted order.
 */
#include "engine/core/Scene.h"

namespace eng {

void SceneRegistry::Register(SceneInfo info) {
    std::string name = info.name;
    scenes_[name] = std::move(info);
}

const SceneInfo* SceneRegistry::Find(const std::string& name) const {
    auto it = scenes_.find(name);
    // Map nodes stay put, so the pointer survives later registrations of other scenes.
    return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : scenes_) out.push_back(n);
    return out;
}

} // namespace eng
