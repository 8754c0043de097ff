/*
 * Reads the kept stars on each enable; with 2 kept, the Earned children of pictures 0 and 1 are
 * active.
 */
#include "flow/LevelTileInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "flow/LevelStars.h"

void LevelTileInfo::OnEnable() {
    shown_ = LevelStars::Stored(levelKey, level);
    for (size_t i = 0; i < stars.size(); ++i)
        if (eng::SceneObject* s = stars[i].get())
            if (eng::Transform* e = s->transform().Find("Earned")) e->object().SetActive(int(i) < shown_);
}
