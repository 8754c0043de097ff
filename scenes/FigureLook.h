#pragma once
// How the people on the pitch look: a smooth skinned body over the bones of the
// players' rig (the keeper's bone names), so it bends with the animation (shirt,
// shorts, bare skin and socks), and parts hung on the bones: hands or gloves,
// boots, a neck and a head with hair and face marks, and the shirt numbers as
// decals that read the right way round from the front and from behind.
#include "engine/core/Math.h"
#include <memory>
#include <string>

namespace eng { class World; class SceneObject; class Material; }
class GoalKeeper;

enum class HairStyle { Short, Buzz, Long, Bald };

struct FigureLook {
    eng::Vec4 skin{0.85f, 0.65f, 0.5f, 1};
    eng::Vec4 hair{0.12f, 0.09f, 0.06f, 1};
    HairStyle hairStyle = HairStyle::Short;
    float build = 1;        ///< girth of the torso and limbs
    bool faceMarks = false; ///< eyes, brows, nose and mouth (for figures seen up close)
    bool seeThroughKit = false; ///< the game may turn shirt, shorts and socks see-through
    std::shared_ptr<eng::Material> shirt, shorts, socks, boots, gloves; ///< null: plain defaults
    std::shared_ptr<eng::Material> numberFront, numberBack;             ///< decals; null: none
};

/// One of the shop's four players (index wraps): each its own skin, hair, build and boots.
FigureLook ShopPlayerLook(int index);
/// The number a shop player wears on his back.
int ShopPlayerNumber(int index);

/// A material of one plain colour ("Diffuse"), shared by every part asking for the same name
/// and colour while any of them lives (parts of one material draw together).
std::shared_ptr<eng::Material> PlainMaterial(const std::string& name, eng::Vec4 colour);
/// A number decal ("Numbers/number<n>", see-through around the digits).
std::shared_ptr<eng::Material> NumberMaterial(int number);

/// Dresses the figure in the look: the skinned body and the parts on the bones under
/// `figure` (bones it does not find are skipped).
void DressFigure(eng::World& w, eng::SceneObject& figure, const FigureLook& look);

/// Turns off the flat shadows of every part of the figure (a blob shadow stands for them).
void NoFlatShadows(eng::SceneObject& figure);
/// A soft round shadow `size` m across under the figure's hips, following them each frame.
void AddBlobShadow(eng::World& w, eng::SceneObject& figure, float size);

/// The keeper's own parts (the drawn colliders on its bones) get skin, gloves and shorts,
/// the torso and limbs give way to one smooth skinned body in the kit, and the rest of the
/// look is added around them: hair, face, neck, boots, the number.
void DressKeeperLook(eng::World& w, eng::SceneObject& keeper, GoalKeeper& gk);
