/*
 * Holds the shared part of the ad interface: status names, the reward callback list, the status
 * reset and the named operations for on-screen controls. The operations call the forwarding
 * methods, which end in the virtual methods of the concrete manager.
 */
#include "ads/MediationHandler.h"

const char* ToString(AdLoadingStatus s) {
    switch (s) {
    case AdLoadingStatus::NotLoaded: return "NotLoaded";
    case AdLoadingStatus::Loading: return "Loading";
    case AdLoadingStatus::Loaded: return "Loaded";
    case AdLoadingStatus::NoInventory: return "NoInventory";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "?";
}

MediationHandler::RewardUserDelegate& MediationHandler::RewardUserDelegate::Add(const eng::Tracked* owner,
                                                                                std::function<void()> fn) {
    // An empty callable is dropped here, since Invoke would throw std::bad_function_call on it; a
    // delegate made only of such callables also stays false in a bool test.
    if (!fn) return *this;
    Entry e;
    if (owner) {
        e.owner = owner->handle();
        e.checked = true;
    }
    e.fn = std::move(fn);
    entries_.push_back(std::move(e));
    return *this;
}

void MediationHandler::RewardUserDelegate::Invoke() const {
    auto entries = entries_; // a callable may replace the delegate that holds it
    // The owner is tested just before its own call, so a callable that destroys the owner of a
    // later entry keeps that entry from running.
    for (auto& e : entries)
        if (!e.checked || eng::IsAlive(e.owner)) e.fn();
}

// The statuses are static per thread and outlive any one manager, so without this a new run would
// start with the old run's values.
void MediationHandler::ResetStatuses() {
    iAdStatus = smallBannerStatus = smallAdaptiveBannerStatus = smallSmartBannerStatus = mediumBannerStatus =
        vAdStatus = rAdStatus = riAdStatus = AdLoadingStatus::NotLoaded;
}

void MediationHandler::RegisterForwardingOperations() {
    RegisterOperation("MediationHandler.ShowSbanner", std::function<void(int)>([this](int p) { ShowSbanner(p); }));
    RegisterOperation("MediationHandler.ShowMbanner", std::function<void(int)>([this](int p) { ShowMbanner(p); }));
    RegisterOperation("MediationHandler.hideSmallBanner", std::function<void()>([this] { hideSmallBanner(); }));
    RegisterOperation("MediationHandler.HideSmallAdaptiveBanner",
                      std::function<void()>([this] { HideSmallAdaptiveBanner(); }));
    RegisterOperation("MediationHandler.hideMediumBanner", std::function<void()>([this] { hideMediumBanner(); }));
}
