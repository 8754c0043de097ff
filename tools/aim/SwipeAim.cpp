#include "tools/aim/SwipeAim.h"
#include "app/Game.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include "match/Wall.h"
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <fmt/format.h>

namespace aim {

namespace {

constexpr float kFrame = 1.0f / 60.0f;  // the headless front's frame at 60 fps
constexpr double kFlightLimit = 4.0;    // s after the swipe: a ball not at the line by then never gets there
// The finger goes down a little under the ball's centre, on the ball, as a player's does.
constexpr float kUnderBall = 12.0f;     // px
constexpr float kReadAhead = 0.5f;     // m before the line where the flight is read
constexpr int kAimSteps = 8;            // Newton steps on the end point
constexpr float kProbePx = 6.0f;        // px, the finite differences of those steps
constexpr int kHalvings = 4;            // a step that lands further off is halved this often

// A game of `setup` at the start of its match, with the keeper and the wall taken off the
// pitch; `sessionPath` (may be empty) is played into it.
struct Match {
    Game game;
    explicit Match(const Setup& setup, const std::string& sessionPath) {
        Options opt;
        opt.headless = true;
        opt.seed = setup.seed;
        opt.screenWidth = setup.screenWidth;
        opt.screenHeight = setup.screenHeight;
        opt.scene = "2.ShootWall";
        opt.prefsPath = setup.dir + "/progress.db";
        opt.inputPath = sessionPath;
        opt.logPath = setup.dir + "/game.log"; // the game's own log lines stay out of the figures
        std::string error;
        if (!CreateGame(opt, game, error) || !StartGame(opt, game, error))
            throw std::runtime_error("freekick-aim: " + error);
        Frame();
        Frame();
        if (!GoalKeeper::share || !Shoot::share || !Shoot::share->_ball)
            throw std::runtime_error("freekick-aim: the match has no keeper or ball");
        GoalKeeper::share->object().SetActive(false);
        if (Wall::share) Wall::share->object().SetActive(false);
    }
    eng::World& w() { return *game.world; }
    void Frame() { w().Frame(kFrame); }
    double now() { return w().time().unscaledTime; }
    eng::Vec3 ball() { return Shoot::share->_ball->position(); }
};

double Normal(eng::Random& rng) {
    const double u = std::max(double(rng.Range(0.0f, 1.0f)), 1e-9);
    const double v = rng.Range(0.0f, 1.0f);
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
}

} // namespace

std::string SessionLine(const Swipe& s, double at) {
    return fmt::format("{{\"t\":{:.4f},\"swipe\":{{\"from\":[{:.2f},{:.2f}],\"to\":[{:.2f},{:.2f}],\"duration\":{:.4f}}}}}",
                       at, s.from.x, s.from.y, s.to.x, s.to.y, s.duration);
}

Look LookAt(const Setup& setup, eng::Vec2 target) {
    Match m(setup, "");
    while (m.now() + 1e-6 < setup.swipeAt) m.Frame();
    eng::Camera* cam = Shoot::share->_mainCam.get();
    if (!cam) throw std::runtime_error("freekick-aim: the kick has no camera");
    const eng::Vec3 b = cam->WorldToScreenPoint(m.ball());
    const eng::Vec3 t = cam->WorldToScreenPoint(eng::Vec3(target.x, target.y, 0));
    return {{b.x, b.y}, {t.x, t.y}};
}

Crossing Play(const Setup& setup, const Swipe& s) {
    const std::string path = setup.dir + "/swipe.jsonl";
    {
        std::ofstream f(path, std::ios::trunc);
        f << SessionLine(s, setup.swipeAt) << "\n";
        if (!f) throw std::runtime_error("freekick-aim: cannot write " + path);
    }
    Match m(setup, path);
    Crossing c;
    eng::Vec3 last = m.ball();
    while (m.now() < setup.swipeAt + s.duration + kFlightLimit) {
        m.Frame();
        const eng::Vec3 now = m.ball();
        if (last.z < -kReadAhead && now.z >= -kReadAhead) {
            // Read where the flight is going half a metre before the line, before a post,
            // the bar or a bounce can turn it: over that last half metre it flies straight
            // (gravity bends it by a couple of millimetres).
            const eng::Vec3 d = now - last;
            const float u = -last.z / d.z;
            c.crossed = true;
            c.at = {last.x + d.x * u, last.y + d.y * u};
            break;
        }
        last = now;
    }
    c.kicked = Shoot::share->_isShoot;
    return c;
}

bool AimAt(const Setup& setup, eng::Vec2 target, double duration, float tolerance, Swipe& out, Crossing& hit) {
    const Look look = LookAt(setup, target);
    Swipe s;
    s.from = {look.ball.x, look.ball.y - kUnderBall};
    s.duration = duration;
    // A player swipes towards the spot they want on the goal: that is the first guess.
    s.to = look.target;
    hit = Play(setup, s);
    for (int step = 0; step < kAimSteps && hit.crossed; ++step) {
        const eng::Vec2 miss = target - hit.at;
        if (glm::length(miss) <= tolerance) {
            out = s;
            return true;
        }
        Swipe sx = s, sy = s;
        sx.to.x += kProbePx;
        sy.to.y += kProbePx;
        const Crossing cx = Play(setup, sx), cy = Play(setup, sy);
        if (!cx.crossed || !cy.crossed) return false;
        // Metres at the line per pixel of the end point, and its inverse.
        const eng::Vec2 dx = (cx.at - hit.at) / kProbePx, dy = (cy.at - hit.at) / kProbePx;
        const float det = dx.x * dy.y - dy.x * dx.y;
        if (std::fabs(det) < 1e-9f) return false;
        eng::Vec2 move{(miss.x * dy.y - dy.x * miss.y) / det, (dx.x * miss.y - miss.x * dx.y) / det};
        // Steps of at most a tenth of the screen, halved while they land further off than
        // where they started (the flight bends and bounces, so the line is only a guide).
        const float most = 0.1f * float(setup.screenHeight);
        if (glm::length(move) > most) move *= most / glm::length(move);
        Crossing next;
        Swipe tried = s;
        for (int half = 0; half < kHalvings; ++half, move *= 0.5f) {
            tried.to = s.to + move;
            next = Play(setup, tried);
            if (next.crossed && glm::length(target - next.at) < glm::length(miss)) break;
        }
        if (!next.crossed) return false;
        s = tried;
        hit = next;
    }
    return false;
}

SpotResult Jitter(const Setup& setup, const Swipe& aim, eng::Vec2 aimed, const Finger& finger, int tries,
                  uint64_t drawSeed) {
    SpotResult r;
    r.seed = setup.seed;
    r.aimed = aimed;
    r.aimedOk = true;
    eng::Random rng;
    rng.Seed(drawSeed);
    for (int i = 0; i < tries; ++i) {
        Swipe s = aim;
        s.to.x += float(finger.endPx * Normal(rng));
        s.to.y += float(finger.endPx * Normal(rng));
        s.duration = std::max(1.0 / 60.0, aim.duration + finger.timeS * Normal(rng));
        const Crossing c = Play(setup, s);
        if (c.crossed) r.errors.push_back(c.at - aimed);
        else if (c.kicked) ++r.lost;
        if (!c.kicked) ++r.noKick;
    }
    return r;
}

Spread SpreadOf(const std::vector<double>& v) {
    Spread s;
    s.n = int64_t(v.size());
    if (v.empty()) return s;
    double sum = 0;
    for (double x : v) sum += x * x;
    s.sd = std::sqrt(sum / double(v.size()));
    // The large-sample interval of a standard deviation: sd / (1 +- 1.96 / sqrt(2n)).
    const double k = 1.96 / std::sqrt(2.0 * double(v.size()));
    s.low = s.sd / (1 + k);
    s.high = k < 1 ? s.sd / (1 - k) : INFINITY;
    return s;
}

} // namespace aim
