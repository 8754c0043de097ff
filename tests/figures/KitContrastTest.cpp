// The keeper reads as the other side: his kit's colour stands well apart from every
// shirt the footballer can choose in the editor and from the wall's kit.
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLTextures.h"
#include "flow/MainmenuHandler.h"
#include "match/GoalKeeper.h"
#include "match/Wall.h"
#include "tests/support/GameWorld.h"

namespace {

// The mean colour of a texture's picture (0..255 a channel); negative when unreadable.
eng::Vec3 MeanColour(const std::shared_ptr<eng::Texture>& t) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!t || !eng::gl::ReadPng(t->file(), w, h, px) || w <= 0 || h <= 0) return eng::Vec3(-1);
    eng::Vec3 sum(0);
    for (size_t i = 0; i + 3 < px.size(); i += 4) sum += eng::Vec3(px[i], px[i + 1], px[i + 2]);
    return sum / float(size_t(w) * size_t(h));
}

} // namespace

TEST(KitContrast, TheKeeperStandsApartFromTheShirtsAndTheWall) {
    support::GameWorld g;
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    ASSERT_TRUE(menu);
    std::vector<eng::Vec3> others;
    for (const auto& t : menu->_PlayerHandler._ShirtTextures._Texture) others.push_back(MeanColour(t));
    ASSERT_FALSE(others.empty());
    g.StartMatch();
    ASSERT_TRUE(GoalKeeper::share && GoalKeeper::share->_matGK);
    const eng::Vec3 keeper = MeanColour(GoalKeeper::share->_matGK->mainTexture());
    ASSERT_GE(keeper.x, 0) << "the keeper's kit has no picture";
    ASSERT_TRUE(Wall::share && !Wall::share->_renderers.empty());
    eng::Renderer* wallFigure = Wall::share->_renderers.front().get();
    ASSERT_TRUE(wallFigure && wallFigure->sharedMaterials.size() >= 3);
    others.push_back(MeanColour(wallFigure->sharedMaterials[2]->mainTexture()));
    for (const eng::Vec3& c : others) {
        ASSERT_GE(c.x, 0);
        EXPECT_GT(glm::distance(keeper, c), 100.0f) << "keeper " << keeper.x << " " << keeper.y << " " << keeper.z
                                                    << " against " << c.x << " " << c.y << " " << c.z;
    }
}
