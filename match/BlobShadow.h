#pragma once
// A soft round shadow on the grass under a figure: a small see-through quad that
// lies on the ground below the figure's hips each frame, smaller and fainter the
// higher the hips rise (a keeper's jump or dive).  It stands for the figure's
// shadow, so the figure itself casts none.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class BlobShadow : public eng::Component {
public:
    eng::Ref<eng::SceneObject> _hips; ///< the bone it lies under
    float size = 1.0f;                ///< m across while the hips stand at `standHeight`
    float standHeight = 0.95f;        ///< m above the ground
    float alpha = 0.45f;              ///< darkness at that height
    float ground = 0.012f;            ///< m above the grass, over its markings

    void OnStart() override { Place(); }
    void OnAfterFrame() override { Place(); }
    /// Lays the shadow under the hips now.
    void Place();

    /// How much smaller and fainter it is at `hipsHeight` (1 standing, less when higher).
    float Fade(float hipsHeight) const;
};
