/*
 * Gives game code main-thread ad objects that are thin handles over a shared AdCore, which holds
 * the flags and event lists the network's worker also uses. Load and show calls lock the core's
 * weak network pointer and pass the core on. Results come back as events or callbacks on the
 * worker, and handlers queue their work on the MainThreadExecutor for the frame to drain.
 * Destroying an ad first marks its core, then clears its handlers, because jobs in flight may keep
 * the core alive longer than the ad object.
 */
#include "engine/adsdk/AdSdk.h"
#include "engine/adsdk/AdNetwork.h"
#include "engine/adsdk/NetworkCore.h"
#include "engine/core/Platform.h"
#include <algorithm>
#include <fmt/format.h>

namespace eng::adsdk {

const char* ToString(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
    }
    // Reached only for a value outside the enum, such as 7 cast to AdPosition.
    return "?";
}

// ---- sizes ----

AdSize AdSize::Banner() { return {320, 50, Kind::Fixed}; }
AdSize AdSize::MediumRectangle() { return {300, 250, Kind::Fixed}; }

AdSize AdSize::SmartBanner() {
    // Full width; the height steps with the screen height, as smart banners do.
    const int h = Screen::height();
    // Both limits are inclusive: a screen height of 400 gives 32, 720 gives 50 and 721 gives 90.
    return {Screen::width(), h <= 400 ? 32 : h <= 720 ? 50 : 90, Kind::Smart};
}

namespace {
int AdaptiveHeight(int width, bool landscape) {
    // An anchored adaptive banner is about 15% (portrait) or 10% (landscape) of its width tall, 50 to 90.
    const int h = landscape ? width / 10 : width * 15 / 100;
    // Portrait width 320 gives 48 and is raised to 50, 411 gives 61 after integer division, and
    // landscape 1000 gives 100 and is cut to 90.
    return std::clamp(h, 50, 90);
}
} // namespace

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    // The orientation is read once, here; after a rotation the caller has to ask for a new size.
    return {width, AdaptiveHeight(width, Screen::orientation() == Orientation::Landscape), Kind::AnchoredAdaptive};
}
AdSize AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    return {width, AdaptiveHeight(width, true), Kind::AnchoredAdaptive};
}
AdSize AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    return {width, AdaptiveHeight(width, false), Kind::AnchoredAdaptive};
}

std::string AdSize::ToString() const {
    const char* k = kind == Kind::Fixed ? "fixed" : kind == Kind::Smart ? "smart" : "adaptive";
    return fmt::format("{}x{} {}", width, height, k);
}

// ---- executor ----

void MainThreadExecutor::ExecuteInUpdate(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_);
    queue_.push_back(std::move(work));
}

size_t MainThreadExecutor::Drain() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (queue_.empty()) return 0;
        // Taking the whole batch by swap lets the work run without the lock, so it can call
        // ExecuteInUpdate without deadlocking on m_.
        running_.swap(queue_);
    }
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        // Moved into a local so that whatever the work captured is released after its own turn,
        // not at the end of the batch.
        auto work = std::move(running_[i]);
        work();
    }
    running_.clear(); // keeps its capacity: an idle frame allocates nothing
    return n;
}

size_t MainThreadExecutor::pending() const {
    std::lock_guard<std::mutex> lock(m_);
    // Work that a running drain has already taken into running_ is not counted.
    return queue_.size();
}

void MainThreadExecutor::Clear() {
    // Declared outside the locked scope, so the dropped closures are destroyed after m_ is
    // released and a captured object's destructor may queue work again.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_);
        dropped.swap(queue_);
    }
}

// ---- entry point ----

void MobileAds::Initialize(InitCallback done) {
    auto core = AdNetwork::Current().core();
    InitializationStatus status;
    // Copied here because config belongs to the main thread, while the callback below runs on the
    // worker.
    status.adapters = core->config.adapters;
    core->Schedule(core->Now() + core->config.initLatency, [done = std::move(done), status] {
        if (done) done(status);
    });
}

namespace detail {
// On a network's worker thread: that network's executor, so handlers can queue
// work through MobileAds::Executor() as they would with a real SDK.
thread_local std::shared_ptr<MainThreadExecutor> t_workerExecutor;
} // namespace detail

MainThreadExecutor& MobileAds::Executor() { return *ExecutorHandle(); }
std::shared_ptr<MainThreadExecutor> MobileAds::ExecutorHandle() {
    // The worker's own executor takes precedence, so a handler's work returns to the network that
    // raised the event.
    if (detail::t_workerExecutor) return detail::t_workerExecutor;
    return AdNetwork::Current().executorHandle();
}

// ---- ad cores ----

namespace detail {

// Each event is cleared under its own lock, so the seven are not emptied as one step, and a Raise
// that has already taken its snapshot still calls those handlers.
void AdCore::DetachAll() {
    loadedEvent.Clear();
    failedToLoad.Clear();
    opening.Clear();
    closed.Clear();
    failedToShow.Clear();
    reward.Clear();
    paid.Clear();
}

std::shared_ptr<AdCore> MakeCore(AdKind kind, std::string unit) {
    static std::atomic<uint64_t> nextSerial{0};
    auto c = std::make_shared<AdCore>();
    c->kind = kind;
    c->unit = std::move(unit);
    // Counts across ad kinds and networks from 1, which leaves 0, the field's default, for a core
    // that has not been numbered.
    c->serial = ++nextSerial;
    if (auto* n = AdNetwork::CurrentOrNull()) c->net = n->core();
    else c->net = AdNetwork::Current().core();
    return c;
}

} // namespace detail

namespace {
// Relies on FullScreenAd::Kind and AdKind listing their first three kinds in the same order. It
// takes an int because Kind is protected and cannot be named here.
detail::AdKind KindOf(int k) { return static_cast<detail::AdKind>(k); }
} // namespace

// ---- full-screen ads ----

FullScreenAd::FullScreenAd(Kind kind, std::string unit)
    : core_(detail::MakeCore(KindOf(static_cast<int>(kind)), unit)), unit_(std::move(unit)) {
    serial_ = core_->serial;
}

FullScreenAd::~FullScreenAd() { Destroy(); }

void FullScreenAd::LoadAd(const AdRequest&) {
    // If the network is gone the call does nothing, and no failure event is raised.
    if (auto n = core_->net.lock()) n->Load(core_);
}

// The destroyed flag is tested too, so a late write to loaded cannot make a destroyed ad look
// ready.
bool FullScreenAd::IsLoaded() const { return !core_->destroyed && core_->loaded; }

void FullScreenAd::Show() {
    if (auto n = core_->net.lock()) n->Show(core_);
}

void FullScreenAd::Destroy() {
    // The exchange lets one call through, so an explicit Destroy followed by the destructor cleans
    // up once.
    if (core_->destroyed.exchange(true)) return;
    core_->loaded = false;
    core_->DetachAll();
}

bool FullScreenAd::destroyed() const { return core_->destroyed; }

// The base class is built first, so core_ exists when the event references are bound to it; they
// stay valid while this object holds the core.
InterstitialAd::InterstitialAd(std::string adUnitId)
    : FullScreenAd(Kind::Interstitial, std::move(adUnitId)), OnAdLoaded(core_->loadedEvent),
      OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opening), OnAdClosed(core_->closed),
      OnAdFailedToShow(core_->failedToShow), OnPaidEvent(core_->paid) {}

RewardedAd::RewardedAd(std::string adUnitId)
    : FullScreenAd(Kind::Rewarded, std::move(adUnitId)), OnAdLoaded(core_->loadedEvent),
      OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opening), OnAdFailedToShow(core_->failedToShow),
      OnUserEarnedReward(core_->reward), OnAdClosed(core_->closed), OnPaidEvent(core_->paid) {}

// Binds no loaded or reward event: those results arrive through the callbacks given to Load and
// Show.
RewardedInterstitialAd::RewardedInterstitialAd(std::string adUnitId)
    : FullScreenAd(Kind::RewardedInterstitial, std::move(adUnitId)),
      OnAdFullScreenContentFailed(core_->failedToShow), OnAdFullScreenContentOpened(core_->opening),
      OnAdFullScreenContentClosed(core_->closed), OnAdPaid(core_->paid) {}

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
    auto net = AdNetwork::Current().core();
    // Outcome and due time are drawn now, since the random generator is main-thread state; the job
    // only delivers them.
    auto o = net->Draw(adUnitId);
    // The ad object is made here, on the main thread; the worker only hands it over.
    std::shared_ptr<RewardedInterstitialAd> ad;
    if (o.fill) ad = std::make_shared<RewardedInterstitialAd>(adUnitId);
    net->Schedule(o.due, [ad, o, done = std::move(done)]() mutable {
        if (!done) return;
        if (ad) {
            // Set before the callback, so IsLoaded() is already true inside it.
            ad->core_->loaded = true;
            done(std::move(ad), nullptr);
        } else {
            // Points into the job's own copy of the outcome, so a callback that needs the error
            // later must copy it.
            done(nullptr, &o.error);
        }
    });
}

void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onReward) {
    if (auto n = core_->net.lock()) n->Show(core_, std::move(onReward));
}

// ---- banners ----

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : core_(detail::MakeCore(detail::AdKind::Banner, adUnitId)), OnAdLoaded(core_->loadedEvent),
      OnAdFailedToLoad(core_->failedToLoad), OnAdOpening(core_->opening), OnAdClosed(core_->closed),
      OnPaidEvent(core_->paid), unit_(std::move(adUnitId)), size_(size) {
    serial_ = core_->serial;
    core_->position = static_cast<int>(position);
}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
    if (auto n = core_->net.lock()) n->Load(core_);
}

void BannerView::Show() {
    if (auto n = core_->net.lock()) n->ShowBanner(core_);
}

// Only the visible flag changes; the loaded state and the handlers stay.
void BannerView::Hide() { core_->visible = false; }
void BannerView::SetPosition(AdPosition position) { core_->position = static_cast<int>(position); }

void BannerView::Destroy() {
    if (core_->destroyed.exchange(true)) return;
    core_->visible = false;
    core_->loaded = false;
    core_->DetachAll();
}

bool BannerView::visible() const { return core_->visible; }
bool BannerView::loaded() const { return core_->loaded; }
bool BannerView::destroyed() const { return core_->destroyed; }
AdPosition BannerView::position() const { return static_cast<AdPosition>(core_->position.load()); }

} // namespace eng::adsdk
