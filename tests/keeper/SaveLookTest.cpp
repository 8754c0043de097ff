// A save into the keeper's chest is drawn as a catch (the ball in his hands, the real
// one unseen) and a touch at full stretch as a parry, on top of what happened: the same
// kick with the catch switched off has the same ball flight, events and timings.
#include "../ai/SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "match/DemoShoot.h"
#include "match/DemoShootAI.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperCatch.h"
#include "match/GoalKeeperGrounding.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "match/GoalKeeperLevel.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include <fmt/format.h>
#include <algorithm>
#include <optional>

namespace {

struct Played {
    std::vector<eng::Vec3> ball;      // the ball's place after every frame
    std::vector<std::string> events;  // what was raised, at which frame
    bool held = false, realHidden = false, parried = false;
    float heldToHands = 1e9f;         // m from the drawn ball to between the gloves, at its closest
    // The parry as drawn, frame by frame while it lasts: the bend at the elbow of the arm
    // that met the ball (degrees), its glove's place and the ball's.
    std::vector<float> elbow;
    std::vector<eng::Vec3> glove, ballDrawn; // the glove from its shoulder; the ball
    // Once he is down on the grass after the dive, as drawn: the most a foot, knee or glove
    // resting on the grass moves along it in a frame, and where; and outside the dive, the
    // deepest any part of him goes into the grass.
    bool down = false;
    float slide = 0, deepest = 1e9f;
    std::string slid;
};


// The parts that rest on the grass while he gets up, and how far each reaches below its
// bone: a boot's sole under the ankle, a knee, a glove (its collider's sphere).
struct Contact { const char* bone; float below; bool collider; };
const Contact kContacts[] = {{"foot_l", 0.045f, false}, {"foot_r", 0.045f, false}, {"shin_l", 0.07f, false},
                             {"shin_r", 0.07f, false},  {"hand_l_body", 0, true},   {"hand_r_body", 0, true}};
constexpr float kOnGrass = 0.03f;       // m: within this of the grass a part rests on it
constexpr float kPlantedStep = 0.012f;  // m per 1/60 s along the grass (0.7 m/s): slower than a slide reads
constexpr float kTurf = 0.03f;          // m a part may press into the grass

// The bend at the elbow of the arm whose hand is `hand`, degrees (0: straight).
float ElbowBend(eng::Transform& hand) {
    eng::Transform* fore = hand.parent();
    eng::Transform* upper = fore->parent();
    const eng::Vec3 a = glm::normalize(fore->position() - upper->position());
    const eng::Vec3 b = glm::normalize(hand.position() - fore->position());
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
}

// A kick from 18 m straight at the keeper's chest (steered there as the computer's kicks
// are), with the look of the save (the catch, the parry, where he is drawn on the grass)
// on or off.
Played ChestKick(bool withCatch, float aimX = 0, float aimY = 1.25f) {
    SceneWorld s("Demo", 11);
    auto* demo = s.world().FindComponent<DemoShootAI>(true);
    demo->SetAutoShoot(false);
    RunAfter::removeTasks(&demo->object());
    s.Frames(2);
    GoalKeeperLevel::share->setLevel(12);
    auto* saves = GoalKeeper::share->object().GetComponent<GoalKeeperCatch>();
    EXPECT_TRUE(saves);
    saves->SetEnabled(withCatch);
    auto* grounding = GoalKeeper::share->object().GetComponent<GoalKeeperGrounding>();
    EXPECT_TRUE(grounding);
    grounding->SetEnabled(withCatch);
    Shoot::share->_ballPostitionX = 0;
    Shoot::share->_ballPostitionZ = -18;
    DemoShoot::share->Reset(false);
    s.Seconds(1.5f);

    Played p;
    int frame = 0;
    GoalKeeper::EventBallHitGK.Add(nullptr, [&] { p.events.push_back(fmt::format("{} touch", frame)); });
    GoalDetermine::EventFinishShoot.Add(nullptr, [&](bool goal, Area a) {
        p.events.push_back(fmt::format("{} finish goal={} area={}", frame, goal, int(a)));
    });
    Shoot::EventBallContact.Add(nullptr, [&](const eng::Contact& c) {
        p.events.push_back(fmt::format("{} contact {}", frame, c.other ? c.other->name() : ""));
    });
    ShootAI* ai = ShootAI::shareAI;
    const float kx = GoalKeeper::share->transform().position().x;
    Shoot::EventShoot.Raise();
    ai->_isShootByAI = true;
    ai->_ballPath = {eng::Vec3(kx + aimX, aimY, -3)};
    ai->_index = 0;
    eng::Rigidbody* ball = Shoot::share->_ball.get();
    eng::Transform* l = GoalKeeper::share->transform().FindBelow("hand_l");
    eng::Transform* r = GoalKeeper::share->transform().FindBelow("hand_r");
    eng::SceneObject* held = saves->_heldBall.get();
    eng::Transform* parryHand = nullptr;
    eng::anim::Animator* animator = GoalKeeper::share->_animator.get();
    eng::Transform* hips = GoalKeeper::share->transform().FindBelow("hips");
    std::vector<std::optional<eng::Vec3>> resting(std::size(kContacts));
    for (; frame < 200; ++frame) {
        // The pose as it is drawn (after the frame's steps, before drawing), then the rest
        // of the frame, after which the bones are as the physics steps see them.
        s.world().Step(SceneWorld::kDt);
        if (eng::SceneObject* h = saves->parryingHand()) parryHand = &h->transform();
        if (parryHand && saves->parrying()) {
            p.elbow.push_back(ElbowBend(*parryHand));
            p.glove.push_back(parryHand->position() - parryHand->parent()->parent()->position());
            p.ballDrawn.push_back(ball->position());
        }
        const eng::anim::StateInfo st = animator->GetCurrentAnimatorStateInfo(0);
        const bool diving = st.IsName("save") || st.IsName("save center");
        const bool afterDive = st.IsName("save end") || st.IsName("get up");
        p.down = (p.down || (afterDive && hips->position().y < 0.32f)) && !diving && !st.IsName("idle");
        float low = 1e9f;
        for (size_t i = 0; i < std::size(kContacts); ++i) {
            eng::Transform* t = GoalKeeper::share->transform().FindBelow(kContacts[i].bone);
            const eng::Vec3 at = t->position();
            const float l = kContacts[i].collider ? GoalKeeperGrounding::LowestOf(t->object()) : at.y - kContacts[i].below;
            low = std::min(low, l);
            if (p.down && resting[i] && l < kOnGrass) {
                const float d = glm::length(eng::Vec2(at.x - resting[i]->x, at.z - resting[i]->z));
                if (d > p.slide) {
                    p.slide = d;
                    p.slid = fmt::format("{} at frame {}", kContacts[i].bone, frame);
                }
            }
            resting[i] = l < kOnGrass ? std::optional(at) : std::nullopt;
        }
        for (const char* part : {"hips_body", "spine_body", "chest_body", "head_body"})
            low = std::min(low, GoalKeeperGrounding::LowestOf(GoalKeeper::share->transform().FindBelow(part)->object()));
        if (!diving) p.deepest = std::min(p.deepest, low);
        s.world().Draw();
        p.ball.push_back(ball->position());
        p.parried = p.parried || saves->parrying();
        if (saves->holding()) {
            p.held = true;
            bool anyShown = false;
            for (auto* rr : ball->object().GetComponentsInChildren<eng::Renderer>(false)) anyShown |= rr->enabled();
            p.realHidden = !anyShown;
            if (held && held->activeInHierarchy())
                p.heldToHands = std::min(p.heldToHands, glm::length(held->transform().position() -
                                                                    0.5f * (l->position() + r->position())));
        }
    }
    GoalKeeper::EventBallHitGK.Clear();
    GoalDetermine::EventFinishShoot.Clear();
    Shoot::EventBallContact.Clear();
    return p;
}

} // namespace

TEST(SaveLook, AChestSaveIsDrawnInHisHandsAndChangesNothing) {
    const Played without = ChestKick(false);
    const Played with = ChestKick(true);
    ASSERT_FALSE(without.events.empty());
    auto touched = [](const Played& p) {
        return std::any_of(p.events.begin(), p.events.end(), [](const std::string& e) { return e.find("touch") != std::string::npos; });
    };
    EXPECT_TRUE(touched(without)) << "the keeper meets the ball";
    EXPECT_EQ(with.events, without.events) << "the same events at the same frames";
    ASSERT_EQ(with.ball.size(), without.ball.size());
    for (size_t i = 0; i < with.ball.size(); ++i) ASSERT_EQ(with.ball[i], without.ball[i]) << "frame " << i;
    EXPECT_FALSE(without.held);
    EXPECT_TRUE(with.held) << "gathered in";
    EXPECT_TRUE(with.realHidden) << "the real ball is not drawn while he holds one";
    EXPECT_LT(with.heldToHands, 0.3f) << "the ball is drawn in his hands";
}

TEST(SaveLook, ATouchAtFullStretchIsAParryAndChangesNothing) {
    // High towards the top corner: the leading glove meets it, far from the chest.
    const Played without = ChestKick(false, 2.9f, 1.9f);
    const Played with = ChestKick(true, 2.9f, 1.9f);
    ASSERT_TRUE(std::any_of(without.events.begin(), without.events.end(),
                            [](const std::string& e) { return e.find("touch") != std::string::npos; }));
    EXPECT_EQ(with.events, without.events);
    ASSERT_EQ(with.ball.size(), without.ball.size());
    for (size_t i = 0; i < with.ball.size(); ++i) ASSERT_EQ(with.ball[i], without.ball[i]) << "frame " << i;
    EXPECT_TRUE(with.parried);
    EXPECT_FALSE(with.held);
    // The push: the arm straightens towards the ball, then follows it out the way it goes.
    ASSERT_GT(with.elbow.size(), 5u);
    const auto straightest = std::min_element(with.elbow.begin(), with.elbow.end());
    EXPECT_LT(*straightest, 12.0f) << "the arm reaches out straight";
    const size_t peak = size_t(straightest - with.elbow.begin());
    const eng::Vec3 out = glm::normalize(with.ballDrawn.back() - with.ballDrawn[peak]);
    float follow = 0;
    for (size_t i = peak; i < with.glove.size(); ++i) follow = std::max(follow, glm::dot(with.glove[i] - with.glove[peak], out));
    EXPECT_GT(follow, 0.1f) << "the arm follows through the way the ball leaves";
}

TEST(SaveLook, DownOnTheGrassHeStaysWhereHeCameDownAndChangesNothing) {
    // Low and wide to either side, at his fingertips: the slide after the dive goes on while
    // he lies on the grass.
    for (float aimX : {-3.3f, 3.3f}) {
        SCOPED_TRACE(fmt::format("aimed {} m to the side", aimX));
        const Played without = ChestKick(false, aimX, 0.4f);
        const Played with = ChestKick(true, aimX, 0.4f);
        EXPECT_EQ(with.events, without.events);
        ASSERT_EQ(with.ball.size(), without.ball.size());
        for (size_t i = 0; i < with.ball.size(); ++i) ASSERT_EQ(with.ball[i], without.ball[i]) << "frame " << i;
        EXPECT_GT(without.slide, 3 * kPlantedStep) << "drawn as played, the slide drags him over the grass";
        EXPECT_LT(with.slide, kPlantedStep) << with.slid;
        EXPECT_GT(with.deepest, -kTurf);
    }
}
