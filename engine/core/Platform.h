#pragma once
// Facts about the device and the application that the game asks for: screen size
// and orientation, memory, reachability, opening a URL and quitting.  The front
// (headless or windowed) fills and serves them.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

enum class Orientation { Portrait, Landscape };

/// Screen pixels kept clear of controls and text at each edge (a notch, rounded
/// corners, a home bar), in the current orientation.
struct SafeInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct PlatformState {
    int portraitWidth = 540;      ///< --screen, portrait
    int portraitHeight = 960;
    Orientation orientation = Orientation::Portrait;
    int64_t systemMemoryMB = 0;   ///< --memory-mb, or read from the system
    bool offline = false;         ///< --offline
    bool headless = true;
    bool quitRequested = false;
    /// Extra reachability source (configured offline periods of the ad network).
    std::function<bool()> reachabilityOverride;
    /// Screen pixels per physical point (a CSS pixel on the web: its devicePixelRatio when
    /// the canvas is drawn at device pixels).  1 on the desktop, where a pixel is a point.
    float pixelsPerPoint = 1;
    /// The safe area's insets in screen pixels (the web page sets them from the browser's
    /// env(safe-area-inset-*) times pixelsPerPoint); none on the desktop.
    SafeInsets safeInsets;
    /// Opens a URL for real (windowed front); headless only logs it.
    std::function<void(const std::string&)> urlOpener;
};

struct Screen {
    static int width();
    static int height();
    static Orientation orientation();
    /// Asks for an orientation; width and height swap accordingly.
    static void SetOrientation(Orientation o);
    /// Screen pixels per physical point (1 on the desktop).
    static float pixelsPerPoint();
    /// Insets of the safe area, screen pixels.
    static SafeInsets safeInsets();
};

struct SystemInfo {
    static int64_t systemMemorySize(); ///< megabytes
    /// False when offline (--offline or a configured offline period).
    static bool internetReachable();
};

struct Application {
    /// Opens http and https addresses only (never through a shell); headless, logs it.
    /// Returns false (and logs) for any other address.
    static bool OpenURL(const std::string& url);
    static void Quit();
    static bool isHeadless();
};

/// Total physical memory of this machine, megabytes.
int64_t ReadSystemMemoryMB();

} // namespace eng
