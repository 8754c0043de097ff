#pragma once
// Counts the interstitial requests the game flow makes (flow::EventAdRequest) while it lives.
#include "flow/AdRequests.h"
#include <cstdint>

namespace support {

struct AdRequestCount {
    int loads = 0, shows = 0;

    AdRequestCount() {
        listener_ = flow::EventAdRequest.Add(nullptr, [this](flow::AdRequest r) {
            if (r == flow::AdRequest::LoadInterstitial) ++loads;
            if (r == flow::AdRequest::ShowInterstitial) ++shows;
        });
    }
    ~AdRequestCount() { flow::EventAdRequest.Remove(listener_); }
    AdRequestCount(const AdRequestCount&) = delete;
    AdRequestCount& operator=(const AdRequestCount&) = delete;
    void Clear() { loads = shows = 0; }

private:
    uint64_t listener_ = 0;
};

} // namespace support
