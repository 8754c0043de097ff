// The physics layer on its own: bodies, colliders, contacts, CCD, ray casts.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Records every contact callback its object receives.
class ContactLog : public Component {
public:
    // May stay null: Note then records nothing, while enters still fills. Tests that only ask
    // whether a contact came leave it unset.
    std::vector<std::string>* out = nullptr;
    std::vector<Contact> enters;
    void OnContactEnter(const Contact& c) override { Note("enter", c); enters.push_back(c); }
    void OnContactStay(const Contact& c) override { Note("stay", c); }
    void OnContactExit(const Contact& c) override { Note("exit", c); }
    void OnTriggerEnter(const Contact& c) override { Note("trigger-enter", c); }
    void OnTriggerExit(const Contact& c) override { Note("trigger-exit", c); }
    // Steps see the same step's contacts only after it: this records the order.
    void OnPhysicsStep() override { if (out) out->push_back("step"); }
private:
    // Writes one "what:tag" string, such as "enter:Wall", so a test can count or find events by
    // plain comparison. A contact without an other object is written with "?" instead of being
    // dereferenced.
    void Note(const char* what, const Contact& c) {
        if (out) out->push_back(std::string(what) + ":" + (c.other ? c.other->tag() : std::string("?")));
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    // Hands Frame exactly one fixed interval per call, so n frames stand for n physics steps of
    // 0.008 s and the tests can reckon distances as speed times steps.
    void Steps(int n) { for (int i = 0; i < n; ++i) world.Frame(Time::fixedDeltaTime()); }

    SceneObject* Ground() {
        auto* g = world.CreateObject("Ground");
        g->SetTag("Ground");
        // The box is 1 m high and centred at -0.5, which puts its top face at y = 0. A ball of
        // radius 0.11 at rest on it therefore has its centre at y = 0.11.
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->size = {100, 1, 100};
        return g;
    }
    // Gravity starts off so that a ball keeps a straight path at constant speed; tests that need a
    // fall turn it on through the returned body. The scene object is reached from the body with
    // object().
    Rigidbody* Ball(Vec3 pos, bool ccd = true) {
        auto* b = world.CreateObject("Ball");
        b->SetTag("Ball");
        b->transform().SetPosition(pos);
        auto* rb = b->AddComponent<Rigidbody>();
        rb->mass = 0.43f;
        rb->continuous = ccd;
        rb->useGravity = false;
        b->AddComponent<SphereCollider>()->radius = 0.11f;
        return rb;
    }
};

TEST_F(PhysicsTest, BallFallsAndRestsOnTheGroundWithItsObjectFollowing) {
    Ground();
    Rigidbody* ball = Ball({0, 1, 0});
    ball->useGravity = true;
    Steps(250); // 2 s
    EXPECT_NEAR(ball->transform().position().y, 0.11f, 0.01f);
    // Compares the body's own position with its object's transform, so a body that settles without
    // moving its object would fail here even though the simulation is right.
    EXPECT_NEAR(ball->position().y, ball->transform().position().y, 1e-5f);
    EXPECT_NEAR(glm::length(ball->velocity()), 0.0f, 0.05f);
}

// The contact pools hold 64 touching pairs: 150 balls on the ground at once all rest on it
// and all report their contact.
TEST_F(PhysicsTest, MoreTouchingPairsThanThePoolsHoldAllCollide) {
    Ground();
    std::vector<Rigidbody*> balls;
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 150; ++i) {
        // Lays out 15 columns by 10 rows, from (-3.5, -2.5) to (3.5, 2.0). The 0.5 m spacing is
        // wider than a ball's 0.22 m diameter, so neighbours do not touch and the 150 pairs are
        // all ball against ground.
        Rigidbody* b = Ball({float(i % 15) * 0.5f - 3.5f, 0.3f, float(i / 15) * 0.5f - 2.5f});
        b->useGravity = true;
        balls.push_back(b);
        logs.push_back(b->object().AddComponent<ContactLog>());
    }
    Steps(250);
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(balls[i]->transform().position().y, 0.11f, 0.01f);
        // The height check alone would pass for a ball held up without any report, so the contact
        // is checked separately for every ball.
        EXPECT_FALSE(logs[i]->enters.empty());
    }
}

TEST_F(PhysicsTest, MovingTheObjectFromCodeTeleportsTheBodyAndKeepsItsVelocity) {
    Rigidbody* ball = Ball({0, 1, 0});
    ball->SetVelocity({1, 0, 0});
    // This step runs before the move, so the SetPosition below acts on a body that is already
    // being simulated and not on one still waiting for its starting place.
    Steps(1);
    ball->transform().SetPosition({5, 5, 5});
    Steps(1);
    // One step at 1 m/s after the jump adds 0.008 m to x. Had the jump been read as motion, the
    // velocity checked below would no longer be 1.
    EXPECT_NEAR(ball->position().x, 5 + 0.008f, 1e-3f);
    EXPECT_NEAR(ball->position().y, 5, 1e-4f);
    EXPECT_NEAR(ball->velocity().x, 1, 1e-4f);
}

struct Obstacle {
    const char* name;
    const char* tag;
    // Adds the collider to an object that already has its tag and stands at the origin. The object
    // belongs to the caller's world.
    std::function<void(SceneObject*)> make;
};

// A 35 m/s ball moves 0.28 m per step, more than the post, the bar or the net is thick.
TEST_F(PhysicsTest, ContinuousDetectionStopsA35MsBallAtEveryThinObstacle) {
    const std::vector<Obstacle> cases = {
        {"post", "Goal", [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>(); c->radius = 0.06f; c->height = 2.56f; }},
        {"bar", "Goal", [](SceneObject* o) {
             // Direction 0 lays the capsule along x, across the ball's path, where the post above
             // keeps the default direction.
             auto* c = o->AddComponent<CapsuleCollider>(); c->radius = 0.06f; c->height = 7.6f; c->direction = 0; }},
        {"net", "Net", [](SceneObject* o) {
             auto* m = o->AddComponent<MeshCollider>();
             // A flat 8 by 4 m sheet at z = 0 made of two triangles that share the diagonal from
             // corner 0 to corner 2. It has no thickness, so only the swept path of the ball can
             // find it.
             m->vertices = {{-4, -2, 0}, {4, -2, 0}, {4, 2, 0}, {-4, 2, 0}};
             m->indices = {0, 1, 2, 0, 2, 3}; }},
        {"thin box", "Wall", [](SceneObject* o) { o->AddComponent<BoxCollider>()->size = {2, 2, 0.02f}; }},
        {"player", "Player", [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>(); c->radius = 0.2f; c->height = 1.8f; }},
    };
    for (const auto& oc : cases) {
        SCOPED_TRACE(oc.name);
        // Every obstacle stands at the origin, so a shared world would leave the earlier ones in
        // the way of the later cases.
        World w; // a world per case
        auto* o = w.CreateObject(oc.name);
        o->SetTag(oc.tag);
        o->transform().SetPosition({0, 0, 0});
        oc.make(o);
        // The offsets are spread over one 0.28 m step, so the discrete positions fall at different
        // distances from the obstacle. A single start could happen to end a step in overlap and
        // pass without any sweep.
        for (float offset : {0.0f, 0.07f, 0.13f, 0.21f}) { // every phase of the step against the obstacle
            SCOPED_TRACE(offset);
            auto* b = w.CreateObject("Ball");
            b->SetTag("Ball");
            b->transform().SetPosition({0, 0.5f, -3 - offset});
            auto* rb = b->AddComponent<Rigidbody>();
            rb->mass = 0.43f;
            rb->continuous = true;
            rb->useGravity = false;
            b->AddComponent<SphereCollider>()->radius = 0.11f;
            // The bar lies at y = 0 and reaches a ball only within 0.06 + 0.11 = 0.17 m, so the
            // usual height of 0.5 would fly over it. The move comes before the first frame, while
            // the ball has not yet been stepped.
            if (std::string(oc.name) == "bar") b->transform().SetPosition({0, 0, -3 - offset});
            auto* log = b->AddComponent<ContactLog>();
            rb->SetVelocity({0, 0, 35});
            // Sixty steps at 0.28 m make 16.8 m of free flight, far beyond the 3 m or so to the
            // obstacle, so a ball that was not stopped would end well past z = 0.
            for (int i = 0; i < 60; ++i) w.Frame(Time::fixedDeltaTime());
            EXPECT_LT(rb->position().z, 0.0f) << "passed through";
            // Must be an ASSERT: the next line calls front(), which is undefined on an empty
            // vector.
            ASSERT_FALSE(log->enters.empty()) << "no contact reported";
            EXPECT_EQ(log->enters.front().other->tag(), oc.tag);
            w.Destroy(b);
            // Gives the world a frame to finish removing the ball before the next offset sends a
            // new one along the same line.
            w.Frame(Time::fixedDeltaTime());
        }
    }
}

TEST_F(PhysicsTest, WithoutContinuousDetectionTheSameBallPassesAThinWall) {
    // Shows the case above is a real test: a discrete ball tunnels.
    // Its steps put it 0.14 m before the wall's centre, then 0.14 m behind it.
    auto* net = world.CreateObject("Net");
    net->AddComponent<BoxCollider>()->size = {2, 2, 0.02f};
    // From -3.22, eleven steps of 0.28 m reach -0.14 and the twelfth reaches 0.14. Ball and wall
    // overlap only within 0.11 + 0.01 = 0.12 m of the centre, so neither position touches and the
    // start value must change with the step, speed or sizes.
    Rigidbody* ball = Ball({0, 0.5f, -3.22f}, /*ccd=*/false);
    ball->SetVelocity({0, 0, 35});
    Steps(60);
    EXPECT_GT(ball->position().z, 0.0f);
}

TEST_F(PhysicsTest, ContactsArriveAfterTheStepAsEnterStayExitWithTheOtherTag) {
    std::vector<std::string> events;
    auto* wallObj = world.CreateObject("Wall");
    wallObj->SetTag("Wall");
    auto* wallBox = wallObj->AddComponent<BoxCollider>();
    wallBox->size = {4, 4, 0.5f};
    wallBox->material.bounciness = 0.8f;
    Rigidbody* ball = Ball({0, 0, -1});
    ball->object().GetComponent<SphereCollider>()->material.bounciness = 0.8f;
    ball->object().AddComponent<ContactLog>()->out = &events;
    ball->SetVelocity({0, 0, 5});
    // The ball touches when its centre is at -0.25 - 0.11 = -0.36, which is 0.64 m or 16 steps of
    // 0.04 m away. The remaining steps leave time for the bounce and the exit.
    Steps(40);
    // The ball bounced away: enter once, then stays while touching, then exit once.
    ASSERT_FALSE(events.empty());
    const auto first = std::find(events.begin(), events.end(), "enter:Wall");
    ASSERT_NE(first, events.end());
    // Reading the entry before first needs one to exist: the approach from z = -1 logs many steps
    // before the wall is reached.
    EXPECT_EQ(*(first - 1), "step") << "contacts come after the step that made them";
    EXPECT_EQ(std::count(events.begin(), events.end(), "enter:Wall"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit:Wall"), 1);
    const auto& c = ball->object().GetComponent<ContactLog>()->enters.front();
    ASSERT_FALSE(c.points.empty());
    // The wall is 0.5 m thick and centred at 0, so the face the ball meets lies at z = -0.25.
    EXPECT_NEAR(c.points[0].point.z, -0.25f, 0.05f);
    EXPECT_LT(c.points[0].normal.z, -0.9f) << "normal points from the wall towards the ball";
}

// A handler that deactivates or destroys things in the middle of delivery.
class Breaker : public Component {
public:
    SceneObject* victim = nullptr;
    bool destroySelf = false;
    // Switches the victim off first and destroys its own object last, so both changes happen while
    // contacts are still being handed out.
    void OnContactEnter(const Contact&) override {
        if (victim) victim->SetActive(false);
        if (destroySelf) eng::Destroy(&object());
    }
};

TEST_F(PhysicsTest, HandlersMayDisableOrDestroyDuringDelivery) {
    Ground();
    auto* other = world.CreateObject("Other");
    // Stands 3 m from the ball's landing spot, so the two never touch. It is switched off only
    // through the ball's contact with the ground.
    other->transform().SetPosition({3, 0.5f, 0});
    other->AddComponent<BoxCollider>();
    Rigidbody* ball = Ball({0, 0.5f, 0});
    ball->useGravity = true;
    auto* br = ball->object().AddComponent<Breaker>();
    br->victim = other;
    br->destroySelf = true;
    Steps(100);
    EXPECT_EQ(world.Find("Ball"), nullptr);
    EXPECT_FALSE(other->activeSelf());
    RaycastHit hit;
    // The ray runs from y = 5 down to 0.6. It would meet the top of Other at y = 1 after 4 m, but
    // is too short for the ground at 5 m, so a miss can only mean that Other is gone.
    EXPECT_FALSE(Physics::Raycast({{3, 5, 0}, {0, -1, 0}}, hit, 4.4f)) << "a disabled collider is out of the world";
}

TEST_F(PhysicsTest, TriggersReportEnterAndExitAndNeverPush) {
    std::vector<std::string> events;
    auto* zone = world.CreateObject("Zone");
    zone->SetTag("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {2, 2, 0.5f};
    box->isTrigger = true;
    Rigidbody* ball = Ball({0, 0, -2});
    ball->object().AddComponent<ContactLog>()->out = &events;
    ball->SetVelocity({0, 0, 10});
    // At 0.08 m per step the ball travels 4.8 m, from z = -2 to 2.8. That takes it wholly through
    // the 0.5 m zone, so both the enter and the exit must have happened.
    Steps(60);
    EXPECT_EQ(std::count(events.begin(), events.end(), "trigger-enter:Zone"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "trigger-exit:Zone"), 1);
    // An unchanged speed shows that the trigger took no part in the collision response; the event
    // counts alone would not.
    EXPECT_NEAR(ball->velocity().z, 10, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirObjectAndPushTheBall) {
    auto* pusher = world.CreateObject("Keeper");
    pusher->SetTag("Player");
    auto* kb = pusher->AddComponent<Rigidbody>();
    kb->isKinematic = true;
    pusher->AddComponent<BoxCollider>()->size = {1, 1, 1};
    Rigidbody* ball = Ball({0, 0, 1});
    for (int i = 0; i < 60; ++i) {
        // Moves the pusher 0.02 m before each step, which is 2.5 m/s. Its front face starts at z =
        // 0.5 and the ball's near side is at 0.89, so they meet after about 20 steps and the rest
        // push.
        pusher->transform().SetPosition({0, 0, i * 0.02f});
        Steps(1);
    }
    EXPECT_GT(ball->position().z, 1.0f);
    EXPECT_GT(ball->velocity().z, 0.5f);
}

TEST_F(PhysicsTest, StaticCollidersMovedByCodeAreHitWhereTheyAreNow) {
    auto* box = world.CreateObject("Box");
    box->AddComponent<BoxCollider>();
    // Places the box in the physics world at the origin first; without this step the later move
    // would be no move at all for the collider.
    Steps(1);
    box->transform().SetPosition({10, 0, 0});
    RaycastHit hit;
    // Cast straight after SetPosition with no step between, so the query itself has to take in the
    // new place. The top face is at y = 0.5, hence a distance of 4.5 from y = 5.
    ASSERT_TRUE(Physics::Raycast({{10, 5, 0}, {0, -1, 0}}, hit, 10));
    EXPECT_EQ(hit.object.get(), box);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The old place must be empty as well: a collider left behind at the origin would be hit here.
    EXPECT_FALSE(Physics::Raycast({{0, 5, 0}, {0, -1, 0}}, hit, 10));
}

TEST_F(PhysicsTest, RaysSkipTriggersMaskedLayersAndStopAtTheirLength) {
    auto* ground = Ground();
    auto* trig = world.CreateObject("Trigger");
    trig->transform().SetPosition({0, 2, 0});
    trig->AddComponent<BoxCollider>()->isTrigger = true;
    auto* ignored = world.CreateObject("Ignored");
    ignored->SetLayer(2);
    ignored->transform().SetPosition({0, 4, 0});
    ignored->AddComponent<BoxCollider>();
    RaycastHit hit;
    // With the default mask the ray passes the layer 2 box at y = 4 and the trigger at y = 2, and
    // reaches the ground after 10 m. The 9.9 m ray below stops just short of it.
    ASSERT_TRUE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit, 100));
    EXPECT_EQ(hit.object.get(), ground);
    EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit, 9.9f));
    // The mask has one bit per layer, so 1u << 2 admits layer 2 alone.
    EXPECT_TRUE(Physics::Raycast({{0, 10, 0}, {0, -1, 0}}, hit, 100, 1u << 2));
    EXPECT_EQ(hit.object.get(), ignored);
    // With all layers admitted the ray crosses three colliders, but the count is 2: the box on
    // layer 2 and the ground. The mask does not bring triggers back.
    EXPECT_EQ(Physics::RaycastAll({{0, 10, 0}, {0, -1, 0}}, 100, ~0u).size(), 2u);
    EXPECT_FALSE(Physics::Raycast({{0, 10, 0}, {0, 0, 0}}, hit, 100)) << "no direction, no hit";
}

TEST_F(PhysicsTest, ARayThroughAScreenPointHitsWhereTheCameraSeesIt) {
    Ground();
    auto* camObj = world.CreateObject("Camera");
    camObj->transform().SetPosition({0, 1.7f, -5});
    camObj->transform().SetEulerAngles({6, 0, 0});
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 40;
    // The screen point of a spot on the ground, cast back, lands on that spot.
    for (Vec3 spot : {Vec3(0, 0, 0), Vec3(1.5f, 0, 3), Vec3(-2, 0, 10)}) {
        const Vec3 sp = cam->WorldToScreenPoint(spot);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(sp), hit, 100));
        EXPECT_NEAR(glm::distance(hit.point, spot), 0.0f, 1e-3f);
    }
    // The screen centre looks along the camera's forward; above the horizon there is nothing.
    const Ray centre = cam->ScreenPointToRay({270, 480, 0});
    EXPECT_NEAR(glm::dot(centre.direction, camObj->transform().forward()), 1.0f, 1e-5f);
    RaycastHit hit;
    // Pixel (270, 480) is the centre, so y = 950 lies near the top edge, and its ray points
    // upwards and misses the ground.
    EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay({270, 950, 0}), hit, 100));
    // A wider field of view widens the ray's angle to the same pixel.
    cam->fieldOfView = 60;
    // ScreenPointToRay uses the field of view at the time of the call, so the wide ray is kept
    // before the value goes back to 40 for the comparison.
    const Ray wide = cam->ScreenPointToRay({270, 950, 0});
    cam->fieldOfView = 40;
    EXPECT_GT(wide.direction.y, cam->ScreenPointToRay({270, 950, 0}).direction.y);
}

TEST_F(PhysicsTest, NonFiniteValuesNeverReachTheSimulation) {
    Rigidbody* ball = Ball({0, 1, 0});
    ball->SetVelocity({1, 2, 3});
    ball->SetVelocity({std::nanf(""), 0, 0});
    ball->SetAngularVelocity({0, INFINITY, 0});
    ball->SetPosition({std::nanf(""), 0, 0});
    Steps(5);
    // The comparison is exact because gravity is off and nothing touches the ball. A call with one
    // NaN component is refused whole: its zeros for y and z are not taken over either.
    EXPECT_EQ(ball->velocity(), Vec3(1, 2, 3));
    EXPECT_TRUE(std::isfinite(ball->position().x));
    ball->SetVelocity({1e20f, 0, 0}); // finite but absurd: capped
    Steps(1);
    EXPECT_TRUE(std::isfinite(ball->position().x));
    // Uncapped, a single step at 1e20 m/s would carry the ball 8e17 m.
    EXPECT_LE(glm::length(ball->velocity()), 1000.5f);
}

// A scene with a ground and a survivor, to check a scene change builds a new world.
TEST_F(PhysicsTest, EachSceneGetsItsOwnWorldAndSurvivorsAreCarriedOver) {
    world.scenes().Register({"A", [](World& w) {
        auto* g = w.CreateObject("Ground");
        g->AddComponent<BoxCollider>()->size = {10, 1, 10};
        auto* keep = w.CreateObject("Keep");
        // Placed at x = 20, well clear of the ground that ends at x = 5, so one ray at each place
        // tells survivor and ground apart.
        keep->transform().SetPosition({20, 0, 0});
        keep->AddComponent<BoxCollider>();
        keep->SurviveSceneChanges();
    }, {}});
    world.scenes().Register({"B", [](World&) {}, {}});
    world.LoadSceneNow("A");
    Steps(1);
    // The pointer is fetched once and used again after scene B loads: the system object lives on
    // with the World while its contents change.
    auto* sys = world.system<PhysicsSystem>();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->objectCount(), 2);
    world.LoadSceneNow("B");
    Steps(1);
    // Only Keep is left: the ground of scene A went with its scene, and B creates nothing.
    EXPECT_EQ(sys->objectCount(), 1);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({{20, 5, 0}, {0, -1, 0}}, hit, 10));
    EXPECT_FALSE(Physics::Raycast({{0, 5, 0}, {0, -1, 0}}, hit, 10));
}

} // namespace
