#pragma once
// A level tile's stars: the best kept for that level of its mode, shown as the
// "Earned" child of each of the tile's star pictures whenever the tile is shown.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <string>
#include <vector>

namespace eng { class SceneObject; }

class LevelTileInfo : public eng::Component {
public:
    std::string levelKey;                          ///< the mode's level key
    int level = 0;                                 ///< the tile's level, 0-based
    std::vector<eng::Ref<eng::SceneObject>> stars; ///< small star pictures, in order

    void OnEnable() override;
    int shown() const { return shown_; }

private:
    int shown_ = 0;
};
