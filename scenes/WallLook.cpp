/*
 * Reads each figure's number back from the path of its front texture, settles clashes in renderer
 * order, and loads one texture for both decals. The jumps are added separately, from the wall's
 * list of bodies.
 */
#include "scenes/WallLook.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "match/Wall.h"
#include "match/WallJump.h"
#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace {
constexpr int kFirstNumber = 2, kLastNumber = 21; // the number textures there are for the wall
constexpr std::string_view kNumberPrefix = "Numbers/number";

// Gives 0 for anything but the prefix and a whole number: "Numbers/number7" is 7,
// "Numbers/number7b" is 0. The caller turns 0 into 2.
int NumberOf(const eng::Material* m) {
    if (!m || !m->mainTexture()) return 0;
    const std::string& path = m->mainTexture()->path();
    if (path.rfind(kNumberPrefix, 0) != 0) return 0;
    int n = 0;
    const char* first = path.data() + kNumberPrefix.size();
    const auto [end, ec] = std::from_chars(first, path.data() + path.size(), n);
    return ec == std::errc() && end == path.data() + path.size() ? n : 0;
}
} // namespace

void NumberTheWall(Wall& wall) {
    std::array<bool, kLastNumber + 1> taken{};
    for (auto& ref : wall._renderers) {
        eng::Renderer* r = ref.get();
        if (!r || r->sharedMaterials.size() < 2) continue;
        auto& mats = r->sharedMaterials;
        int n = NumberOf(mats[0].get());
        if (n < kFirstNumber || n > kLastNumber) n = kFirstNumber;
        // Steps upward and wraps: if 21 is taken, 2 is tried next. The bound ends the search once
        // all 20 numbers are in use.
        for (int tries = 0; taken[size_t(n)] && tries <= kLastNumber; ++tries)
            n = n == kLastNumber ? kFirstNumber : n + 1;
        taken[size_t(n)] = true;
        auto tex = eng::Texture::Load(std::string(kNumberPrefix) + std::to_string(n));
        for (int i = 0; i < 2; ++i)
            if (mats[size_t(i)]) mats[size_t(i)]->SetMainTexture(tex);
    }
}

// Running it again adds no second jump.
void AddWallJumps(Wall& wall) {
    for (auto& ref : wall._bodiesEditor)
        if (eng::SceneObject* o = ref.get(); o && !o->GetComponent<WallJump>()) o->AddComponent<WallJump>();
}
