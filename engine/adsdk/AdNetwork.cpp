/*
 * Simulates an ad network from a JSON configuration of fill rates, latencies, offline periods and
 * adapter states. Loads, shows and banner clicks become jobs on a timeline ordered by due time,
 * and nothing is raised until Pump is given a time that has reached them. Pump then has the due
 * jobs run, by a worker thread it waits for, or inline when config.onEventLoop is set. After that
 * an overlay whose time is up is cleared and the executor is drained, so work the handlers post
 * there runs later in the same frame. AdNetwork is the World service in front of the shared
 * NetworkCore, and AdSdkSystem drives that core frame by frame. Once stopped, a core drops what is
 * pending and takes no more jobs.
 */
#include "engine/adsdk/AdNetwork.h"
#include "engine/adsdk/NetworkCore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/files/InputFile.h"
#include <nlohmann/json.hpp>
#include <fmt/format.h>
#include <filesystem>

namespace eng::adsdk {

// ============================================================================
// Configuration
// ============================================================================

std::vector<std::pair<std::string, AdapterStatus>> AdNetworkConfig::DefaultAdapters() {
    AdapterStatus ready;
    ready.initializationState = AdapterStatus::State::Ready;
    ready.description = "Ready";
    ready.latencyMs = 12;
    AdapterStatus notReady;
    notReady.initializationState = AdapterStatus::State::NotReady;
    notReady.description = "Timeout";
    notReady.latencyMs = 10000;
    return {{"com.google.android.gms.ads.MobileAds", ready},
            {"com.google.ads.mediation.facebook.FacebookMediationAdapter", notReady}};
}

// Gives a reference into this configuration, so it must not be held across a SetConfig. A unit
// without an entry of its own gets the defaults.
const UnitBehaviour& AdNetworkConfig::For(const std::string& unit) const {
    auto it = units.find(unit);
    return it == units.end() ? defaults : it->second;
}

// Periods are half-open: with {10, 20} the network is offline at 10 and at 19.9 and back at 20.
// They may overlap and come in any order, since one match is enough.
bool AdNetworkConfig::OfflineAt(double t) const {
    for (auto& p : offline)
        if (t >= p.from && t < p.to) return true;
    return false;
}

namespace {

using nlohmann::json;

// A missing key counts as success and leaves `out` alone, which is how defaults and inherited
// values survive. `out` is written only after the type and range checks have passed.
bool ReadNumber(const json& j, const char* key, double lo, double hi, double& out, const std::string& where,
                std::string& error) {
    if (!j.contains(key)) return true;
    const json& v = j.at(key);
    if (!v.is_number()) {
        error = fmt::format("{}\"{}\" must be a number", where, key);
        return false;
    }
    double d = v.get<double>();
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(d >= lo && d <= hi)) {
        error = fmt::format("{}\"{}\" must be between {} and {}", where, key, lo, hi);
        return false;
    }
    out = d;
    return true;
}

// Stops at the first key outside the list, so a misspelt setting is reported instead of being
// silently ignored. `j` must be an object, because key() throws on other iterators; the callers
// test that first.
bool CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where,
               std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (auto* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            error = fmt::format("{}unknown key \"{}\"", where, it.key());
            return false;
        }
    }
    return true;
}

// `b` comes in already holding the values to inherit, and only the keys present overwrite them. A
// failure can leave `b` half changed; the callers pass data local to the parse, which is dropped
// then.
bool ReadBehaviour(const json& j, UnitBehaviour& b, const std::string& where, std::string& error) {
    if (!j.is_object()) {
        error = where + "must be an object";
        return false;
    }
    if (!CheckKeys(j, {"fill", "latency", "error"}, where, error)) return false;
    if (!ReadNumber(j, "fill", 0, 1, b.fillRate, where, error)) return false;
    if (j.contains("latency")) {
        const json& l = j.at("latency");
        constexpr double kMaxLatency = 3600;
        if (l.is_number()) {
            double d = l.get<double>();
            if (!(d >= 0 && d <= kMaxLatency)) {
                error = fmt::format("{}\"latency\" must be between 0 and {}", where, kMaxLatency);
                return false;
            }
            // With both ends equal the random part in Draw becomes zero: "latency": 2 means due
            // exactly 2 seconds after the request.
            b.latencyMin = b.latencyMax = d;
        } else if (l.is_array() && l.size() == 2 && l[0].is_number() && l[1].is_number()) {
            double a = l[0].get<double>(), c = l[1].get<double>();
            if (!(a >= 0 && c >= a && c <= kMaxLatency)) {
                error = fmt::format("{}\"latency\" must be [min, max] with 0 <= min <= max <= {}", where,
                                    kMaxLatency);
                return false;
            }
            b.latencyMin = a;
            b.latencyMax = c;
        } else {
            error = where + "\"latency\" must be seconds or [min, max]";
            return false;
        }
    }
    if (j.contains("error")) {
        if (!j.at("error").is_string()) {
            error = where + "\"error\" must be a string";
            return false;
        }
        b.errorText = j.at("error").get<std::string>();
    }
    return true;
}

} // namespace

// Everything is read into a local `cfg` and moved to `out` at the very end, so after a failure the
// caller's configuration is as it was and `error` describes the first problem met.
bool ParseAdNetworkConfig(const std::string& text, AdNetworkConfig& out, std::string& error) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        error = fmt::format("not valid JSON ({})", e.what());
        return false;
    }
    if (!j.is_object()) {
        error = "the configuration must be a JSON object";
        return false;
    }
    AdNetworkConfig cfg;
    if (!CheckKeys(j, {"default", "units", "offline", "watchTime", "initLatency", "adapters", "offlineError"}, "",
                   error))
        return false;
    // Has to come before "units", because each unit starts as a copy of these defaults. With a
    // default fill of 0.5, a unit that sets only "latency" still fills at 0.5, wherever the two
    // keys stand in the text.
    if (j.contains("default") && !ReadBehaviour(j["default"], cfg.defaults, "\"default\": ", error)) return false;
    if (j.contains("units")) {
        const json& u = j["units"];
        if (!u.is_object()) {
            error = "\"units\" must be an object of ad-unit identifiers";
            return false;
        }
        for (auto it = u.begin(); it != u.end(); ++it) {
            UnitBehaviour b = cfg.defaults; // a unit inherits what it does not set
            if (!ReadBehaviour(it.value(), b, fmt::format("\"units\".\"{}\": ", it.key()), error)) return false;
            cfg.units[it.key()] = b;
        }
    }
    if (j.contains("offline")) {
        const json& o = j["offline"];
        if (!o.is_array()) {
            error = "\"offline\" must be a list of [from, to] periods";
            return false;
        }
        for (size_t i = 0; i < o.size(); ++i) {
            const json& p = o[i];
            // The order of the tests matters: get<double>() throws on a value that is not a
            // number, so size and types are settled before the bounds are compared. An empty
            // period such as [5, 5] is refused.
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                !(p[0].get<double>() >= 0) || !(p[1].get<double>() > p[0].get<double>())) {
                error = fmt::format("\"offline\"[{}] must be [from, to] seconds with 0 <= from < to", i);
                return false;
            }
            cfg.offline.push_back({p[0].get<double>(), p[1].get<double>()});
        }
    }
    if (!ReadNumber(j, "watchTime", 0, 3600, cfg.watchTime, "", error)) return false;
    if (!ReadNumber(j, "initLatency", 0, 3600, cfg.initLatency, "", error)) return false;
    if (j.contains("offlineError")) {
        if (!j["offlineError"].is_string()) {
            error = "\"offlineError\" must be a string";
            return false;
        }
        cfg.offlineErrorText = j["offlineError"].get<std::string>();
    }
    if (j.contains("adapters")) {
        const json& a = j["adapters"];
        if (!a.is_array()) {
            error = "\"adapters\" must be a list of {\"name\", \"ready\", \"description\"}";
            return false;
        }
        // A given list replaces the one `cfg` started with rather than adding to it, so
        // "adapters": [] leaves no adapters at all.
        cfg.adapters.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const json& e = a[i];
            std::string where = fmt::format("\"adapters\"[{}]: ", i);
            if (!e.is_object() || !CheckKeys(e, {"name", "ready", "description"}, where, error)) {
                // CheckKeys has already written its own message if it was the one to fail; an
                // empty `error` means the object test failed. This needs `error` to be empty on
                // entry, as LoadAdNetworkConfig passes it.
                if (error.empty()) error = where + "must be an object";
                return false;
            }
            if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
                error = where + "\"name\" must be a non-empty string";
                return false;
            }
            AdapterStatus s;
            if (e.contains("ready")) {
                if (!e["ready"].is_boolean()) {
                    error = where + "\"ready\" must be true or false";
                    return false;
                }
                s.initializationState = e["ready"].get<bool>() ? AdapterStatus::State::Ready
                                                               : AdapterStatus::State::NotReady;
            }
            // The text follows the state first and gives way to an explicit "description" below,
            // so this must come after "ready" has been read.
            s.description = s.initializationState == AdapterStatus::State::Ready ? "Ready" : "Not ready";
            if (e.contains("description")) {
                if (!e["description"].is_string()) {
                    error = where + "\"description\" must be a string";
                    return false;
                }
                s.description = e["description"].get<std::string>();
            }
            cfg.adapters.emplace_back(e["name"].get<std::string>(), s);
        }
    }
    out = std::move(cfg);
    return true;
}

// Puts the flag and, for parse errors, the path before the reason, so the message can be shown as
// it is. `out` is untouched on failure.
bool LoadAdNetworkConfig(const std::string& path, AdNetworkConfig& out, std::string& error) {
    std::string text, why;
    if (!ReadInputFile(path, kMaxConfigBytes, text, why)) {
        std::error_code ec;
        // The error_code overload keeps exists() from throwing while a message is being built. A
        // file that exists is reported with the reader's own reason, a missing one with its path.
        error = std::filesystem::exists(path, ec) ? "--ads: " + why : fmt::format("--ads {}: cannot be read", path);
        return false;
    }
    if (!ParseAdNetworkConfig(text, out, why)) {
        error = fmt::format("--ads {}: {}", path, why);
        return false;
    }
    return true;
}

// ============================================================================
// The network core: timeline and worker
// ============================================================================

namespace detail {

const char* ToString(AdKind k) {
    switch (k) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::RewardedInterstitial: return "rewardedInterstitial";
    case AdKind::Banner: return "banner";
    }
    return "?";
}

// The worker must be joined before the members go: destroying a joinable std::thread terminates
// the program.
NetworkCore::~NetworkCore() { Stop(); }

// Reads 0 when no World is current, so the core can still be asked for the time outside a running
// world.
double NetworkCore::Now() const { return World::currentOrNull() ? Time::unscaledTime() : 0.0; }

// Either source alone is enough to cut the network off: the platform's offline flag or a
// configured period.
bool NetworkCore::Reachable() const {
    World* w = World::currentOrNull();
    if (w && w->platform().offline) return false;
    return !config.OfflineAt(Now());
}

// Settles a request's result at the moment it is made; Load merely delivers it later. With latency
// [1, 3] and l = 0.25 it is due at now + 1.5. The request fails as offline if the network is down
// now or at the due time: with an offline period {10, 20}, a request at 9 due at 11 fails. Moments
// in between are not tested.
NetworkCore::Outcome NetworkCore::Draw(const std::string& unit) {
    const UnitBehaviour& b = config.For(unit);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    // Both numbers are always drawn, so one request's outcome never shifts the next one's.
    const double l = u01(rng);
    const double f = u01(rng);
    Outcome o;
    const double now = Now();
    o.due = now + b.latencyMin + (b.latencyMax - b.latencyMin) * l;
    const bool offline = !Reachable() || config.OfflineAt(o.due);
    // f lies in [0, 1) and the comparison is strict, so a rate of 0 never fills and a rate of 1
    // fills whenever the network is up.
    o.fill = !offline && f < b.fillRate;
    if (!o.fill) {
        o.error.code = offline ? 2 : 3;
        o.error.message = offline ? config.offlineErrorText : b.errorText;
    }
    ++requests;
    ++(o.fill ? fills : failures);
    return o;
}

// A second call, or one after Stop, does nothing: there is at most one worker and a stopped core
// is not revived.
void NetworkCore::Start() {
    if (config.onEventLoop) return; // no worker: Pump raises the due events itself
    std::lock_guard<std::mutex> lock(m_);
    if (worker_.joinable() || stop_) return;
    worker_ = std::thread([this] { WorkerLoop(); });
}

// Pending jobs are dropped, not raised. stop_ is set under the lock so that neither wait can miss
// it, but the join happens outside, since the worker needs m_ to leave its loop. The executor is
// cleared last, because a handler still running until the join could post to it. Calling it again
// is harmless; calling it from a handler on the worker is not possible, as a thread cannot join
// itself.
void NetworkCore::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        timeline_.clear();
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    executor->Clear();
}

// The sequence number makes every key unique and keeps jobs with the same due time in the order
// they were scheduled. Show relies on this when watchTime is 0: opening and closing are then due
// together, and opening still comes first.
void NetworkCore::Schedule(double due, std::function<void()> raise) {
    std::lock_guard<std::mutex> lock(m_);
    if (stop_) return;
    timeline_.emplace(std::make_pair(due, ++seq_), std::move(raise));
}

// Names the executor on the thread that is raising events: the worker holds it for its whole loop,
// the event-loop thread only while Pump is raising.
extern thread_local std::shared_ptr<MainThreadExecutor> t_workerExecutor;

// Returns once the jobs due by `now` have run, or the core is stopping. With a worker the calling
// thread is blocked meanwhile, so a handler must post work for that thread to the executor and not
// wait for it, or both would hang.
void NetworkCore::Pump(double now) {
    std::unique_lock<std::mutex> lock(m_);
    if (config.onEventLoop) {
        // On the event loop (a browser page), inside the frame: the same events in the same
        // order as the worker raises them, and the handlers' work still goes through the
        // main-thread executor, drained later in the frame as with the worker.
        if (stop_ || raisingInline_) return; // a handler that pumps again waits for the next frame
        raisingInline_ = true;
        t_workerExecutor = executor;
        while (!stop_ && !timeline_.empty() && timeline_.begin()->first.first <= now) {
            // The job leaves the map before the lock is released, so its handler can call
            // Schedule, or Stop can clear the timeline, without disturbing the closure being run.
            // The loop then looks at the front again, so a job added with a due time up to `now`
            // still runs in this pump.
            auto node = timeline_.extract(timeline_.begin());
            lock.unlock();
            node.mapped()();
            ++eventsRaised;
            node = {};
            lock.lock();
        }
        t_workerExecutor.reset();
        raisingInline_ = false;
        return;
    }
    // With nothing due the worker is not woken at all. The joinable test also matters: without a
    // worker nobody would ever advance done_, and the wait below would not end.
    if (stop_ || !worker_.joinable() || timeline_.empty() || timeline_.begin()->first.first > now) return;
    target_ = now;
    // Tickets pair a request with its completion. From requested_ = done_ = 4 this one is 5; the
    // worker sees 5 != 4, runs the due jobs, sets done_ to 5, and the wait ends.
    const uint64_t ticket = ++requested_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return done_ >= ticket || stop_; });
}

// The worker reads no clock of its own: it runs jobs up to target_, the time the last Pump handed
// over, which keeps events tied to frames.
void NetworkCore::WorkerLoop() {
    t_workerExecutor = executor;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [&] { return stop_ || requested_ != done_; });
        if (stop_) break;
        // Copied before the jobs run, because the lock is released around each one. A request
        // arriving meanwhile leaves requested_ ahead of done_ and so gets another round.
        const uint64_t ticket = requested_;
        while (!stop_ && !timeline_.empty() && timeline_.begin()->first.first <= target_) {
            auto node = timeline_.extract(timeline_.begin());
            lock.unlock();
            node.mapped()();
            ++eventsRaised;
            node = {}; // release what the job held while unlocked
            lock.lock();
        }
        done_ = ticket;
        cv_.notify_all();
    }
    done_ = requested_;
    cv_.notify_all();
    lock.unlock();
    t_workerExecutor.reset();
}

// Gives up the previous ad at once, even if the new request fails later. The job shares ownership
// of `ad`, so it outlives the caller's handle, and `destroyed` is tested again because that can
// change before the due time.
void NetworkCore::Load(const std::shared_ptr<AdCore>& ad) {
    if (ad->destroyed) return;
    Outcome o = Draw(ad->unit);
    ad->loaded = false;
    ad->impressed = false;
    Schedule(o.due, [ad, o] {
        if (ad->destroyed) return;
        if (o.fill) {
            // Set before the event is raised, so that a handler calling Show straight away finds
            // the ad ready.
            ad->loaded = true;
            ad->loadedEvent.Raise();
            // The exchange lets one payment through per load, whichever comes first: loading while
            // visible here, or being shown after loading in ShowBanner.
            if (ad->kind == AdKind::Banner && ad->visible && !ad->impressed.exchange(true))
                ad->paid.Raise(AdValue{1200, "USD"});
        } else {
            ad->loaded = false;
            ad->failedToLoad.Raise(o.error);
        }
    });
}

// Refusals are not returned to the caller but arrive as failedToShow from a later pump, like other
// events. On success the overlay is taken at once, and two jobs follow: opening with payment now,
// reward and closing after watchTime. A Rewarded ad pays through its own event, a
// RewardedInterstitial through `onReward`, which may be empty.
void NetworkCore::Show(const std::shared_ptr<AdCore>& ad, std::function<void(const Reward&)> onReward) {
    if (ad->destroyed) return;
    const double now = Now();
    auto fail = [&](std::string why) {
        Schedule(now, [ad, why] {
            if (!ad->destroyed) ad->failedToShow.Raise(AdError{1, why});
        });
    };
    if (!ad->loaded) return fail("The ad is not ready to be shown.");
    if (overlay) return fail("Another full-screen ad is already showing.");
    ad->loaded = false; // an ad is shown once
    ++shows;
    OverlayState ov;
    ov.ad = ad;
    ov.shownAt = now;
    ov.closesAt = now + config.watchTime;
    // Shared by the overlay and the closing job. Jobs are not taken off the timeline one by one,
    // so CloseShownAd sets this flag and the job finds it when its time comes.
    ov.cancelled = std::make_shared<std::atomic<bool>>(false);
    overlay = ov;
    Schedule(now, [ad] {
        if (ad->destroyed) return;
        ad->opening.Raise();
        ad->paid.Raise(AdValue{25000, "USD"});
    });
    auto cancelled = ov.cancelled;
    Schedule(ov.closesAt, [ad, cancelled, onReward] {
        if (cancelled->load() || ad->destroyed) return;
        // Watched to the end: a rewarded kind pays before it closes.
        Reward r;
        if (ad->kind == AdKind::Rewarded) ad->reward.Raise(r);
        if (ad->kind == AdKind::RewardedInterstitial && onReward) onReward(r);
        ad->closed.Raise();
    });
}

// A banner that has not loaded yet only becomes visible here; its payment then comes from the job
// in Load.
void NetworkCore::ShowBanner(const std::shared_ptr<AdCore>& ad) {
    if (ad->destroyed) return;
    ad->visible = true;
    if (ad->loaded && !ad->impressed.exchange(true))
        Schedule(Now(), [ad] {
            if (!ad->destroyed) ad->paid.Raise(AdValue{1200, "USD"});
        });
}

// Closes before the time is up: the cancelled job would have paid the reward, so none is given,
// and `closed` is scheduled here in its place. False means no full-screen ad was showing.
bool NetworkCore::CloseShownAd() {
    if (!overlay) return false;
    OverlayState ov = *overlay;
    overlay.reset();
    ov.cancelled->store(true);
    auto ad = ov.ad;
    Schedule(Now(), [ad] {
        if (!ad->destroyed) ad->closed.Raise();
    });
    return true;
}

// Only frees the slot; `closed` comes from the job Show scheduled for the same closesAt. Running
// between the pump and the drain, it lets executor work posted by a `closed` handler find the slot
// free.
void NetworkCore::EndOverlayIfDue(double now) {
    if (overlay && (now >= overlay->closesAt || overlay->ad->destroyed)) overlay.reset();
}

} // namespace detail

// ============================================================================
// The service
// ============================================================================

AdNetwork::AdNetwork(World& world, const AdNetworkConfig& config) : core_(std::make_shared<detail::NetworkCore>()) {
    // Must precede Start, which reads onEventLoop to decide whether a worker is needed.
    core_->config = config;
    // Seed from a copy of the world's source: deterministic per seed, and the
    // game's own random sequence is left untouched.
    std::mt19937_64 copy = world.random().engine();
    // copy() yields the very number the game would draw next; the XOR keeps the seed from being
    // equal to it.
    core_->rng.seed(copy() ^ 0xad5eedULL);
    core_->Start();
}

// Stops the worker here, without waiting for the last owner of the shared core to let go.
AdNetwork::~AdNetwork() { Shutdown(); }

AdNetwork& AdNetwork::Install(World& world) {
    static const AdNetworkConfig kDefault;
    return Install(world, kDefault);
}

// One network per world: a repeated call just swaps the configuration, and the timeline, counters
// and frame system carry on.
AdNetwork& AdNetwork::Install(World& world, const AdNetworkConfig& config) {
    if (auto* n = world.service<AdNetwork>()) {
        n->SetConfig(config);
        return *n;
    }
    auto* n = world.SetService(std::make_unique<AdNetwork>(world, config));
    world.AddSystem(std::make_unique<AdSdkSystem>(n->core_));
    // Held weakly so that the platform's hook does not keep the core alive; once the core is gone
    // the hook reports the network as reachable.
    std::weak_ptr<detail::NetworkCore> weak = n->core_;
    world.platform().reachabilityOverride = [weak] {
        auto c = weak.lock();
        return !c || !c->config.OfflineAt(Time::unscaledTime());
    };
    return *n;
}

AdNetwork* AdNetwork::CurrentOrNull() {
    World* w = World::currentOrNull();
    return w ? w->service<AdNetwork>() : nullptr;
}

// Installs a network with the default configuration on first use. CurrentOrNull asks without
// creating one.
AdNetwork& AdNetwork::Current() {
    if (auto* n = CurrentOrNull()) return *n;
    return Install(World::current());
}

const AdNetworkConfig& AdNetwork::config() const { return core_->config; }
// Jobs already on the timeline keep the outcome and due time they were given, and a showing
// overlay keeps its closesAt; new values count from the next request.
void AdNetwork::SetConfig(const AdNetworkConfig& config) { core_->config = config; }
bool AdNetwork::reachable() const { return core_->Reachable(); }

void AdNetwork::Pump(double now) {
    core_->Pump(now);
    core_->EndOverlayIfDue(now);
}

// The same steps as AdSdkSystem::MainThreadQueue, for a caller that drives the network directly.
void AdNetwork::RunFrame() {
    Pump(core_->Now());
    core_->executor->Drain();
}

void AdNetwork::Shutdown() { core_->Stop(); }

MainThreadExecutor& AdNetwork::executor() { return *core_->executor; }
std::shared_ptr<MainThreadExecutor> AdNetwork::executorHandle() { return core_->executor; }

// Returns a copy, which stays readable after the overlay has ended. closesAt is the planned end;
// CloseShownAd can come earlier.
std::optional<AdNetwork::Overlay> AdNetwork::overlay() const {
    if (!core_->overlay) return std::nullopt;
    Overlay o;
    o.adUnitId = core_->overlay->ad->unit;
    o.kind = detail::ToString(core_->overlay->ad->kind);
    o.shownAt = core_->overlay->shownAt;
    o.closesAt = core_->overlay->closesAt;
    return o;
}

bool AdNetwork::CloseShownAd() { return core_->CloseShownAd(); }

// Clicked at 12 with a watchTime of 5, the banner raises opening at 12 and closed at 17. The
// overlay slot is not taken, so a full-screen ad can still be shown meanwhile. False means the
// banner is destroyed, hidden or not loaded, and nothing is scheduled.
bool AdNetwork::ClickBanner(BannerView& view) {
    auto ad = view.core_;
    if (ad->destroyed || !ad->visible || !ad->loaded) return false;
    const double now = core_->Now();
    core_->Schedule(now, [ad] {
        if (!ad->destroyed) ad->opening.Raise();
    });
    core_->Schedule(now + core_->config.watchTime, [ad] {
        if (!ad->destroyed) ad->closed.Raise();
    });
    return true;
}

// Draw adds one to requests and one to either fills or failures, so those two sum to the first.
// shows counts accepted shows only. eventsRaised counts jobs run, not events: an ad watched to the
// end adds two, and a job that finds its ad destroyed still counts.
AdNetwork::Stats AdNetwork::stats() const {
    Stats s;
    s.requests = core_->requests;
    s.fills = core_->fills;
    s.failures = core_->failures;
    s.shows = core_->shows;
    s.eventsRaised = core_->eventsRaised;
    return s;
}

// One reading of the clock serves both the pump and the overlay test, so an ad's closing job and
// the end of its overlay fall in the same frame. Does nothing once the core is gone.
void AdSdkSystem::MainThreadQueue() {
    if (auto c = core_.lock()) {
        const double now = c->Now();
        c->Pump(now);
        c->EndOverlayIfDue(now);
        c->executor->Drain();
    }
}

// May come before or after AdNetwork's own Shutdown, since stopping twice is harmless.
void AdSdkSystem::Shutdown() {
    if (auto c = core_.lock()) c->Stop();
}

} // namespace eng::adsdk
