/*
 * Answers the game's questions about screen, memory, network and application from the current
 * world's PlatformState, looked up again on each call. SetOrientation and Quit only change that
 * state, and acting on it is left to its readers. OpenURL checks the address before it looks at
 * how to open it.
 */
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace eng {

static PlatformState& P() { return World::current().platform(); }

int Screen::width() {
    auto& p = P();
    // Sizes are stored for portrait and swapped on reading: 540 by 960 has width 960 in landscape.
    return p.orientation == Orientation::Portrait ? p.portraitWidth : p.portraitHeight;
}
int Screen::height() {
    auto& p = P();
    return p.orientation == Orientation::Portrait ? p.portraitHeight : p.portraitWidth;
}
Orientation Screen::orientation() { return P().orientation; }
void Screen::SetOrientation(Orientation o) { P().orientation = o; }
float Screen::pixelsPerPoint() { return P().pixelsPerPoint > 0 ? P().pixelsPerPoint : 1.0f; }
SafeInsets Screen::safeInsets() {
    const SafeInsets& s = P().safeInsets;
    auto clean = [](float v) { return v > 0 ? v : 0.0f; }; // a platform's negative or NaN reads as none
    return {clean(s.left), clean(s.right), clean(s.top), clean(s.bottom)};
}

int64_t SystemInfo::systemMemorySize() {
    auto& p = P();
    // A positive figure is kept; a failed read leaves 0, so the next call tries again.
    if (p.systemMemoryMB <= 0) p.systemMemoryMB = ReadSystemMemoryMB();
    return p.systemMemoryMB;
}

bool SystemInfo::internetReachable() {
    auto& p = P();
    if (p.offline) return false;
    if (p.reachabilityOverride) return p.reachabilityOverride();
    return true;
}

static bool SafeHttpUrl(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    if (!scheme || url.size() > 2048) return false;
    // No spaces, quotes or control characters: the address goes to the desktop as one argument.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) {
        // With a signed char, bytes above 0x7f would be negative and refused by the first test.
        return c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\';
    });
}

bool Application::OpenURL(const std::string& url) {
    if (!SafeHttpUrl(url)) {
        Logf("OpenURL refused (only http and https addresses): {}", url);
        return false;
    }
    auto& p = P();
    // True means accepted, not opened: here the address is only logged.
    if (p.headless || !p.urlOpener) {
        Logf("OpenURL: {}", url);
        return true;
    }
    p.urlOpener(url);
    return true;
}

void Application::Quit() { P().quitRequested = true; }
bool Application::isHeadless() { return P().headless; }

int64_t ReadSystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened before multiplying to avoid overflow where long is 32 bits.
    return int64_t(pages) * int64_t(size) / (1024 * 1024);
}

} // namespace eng
