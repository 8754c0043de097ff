#pragma once
// The audio of a world, kept as a world service: its back end (device or null
// mixer), the clip cache by resource path, and a hook told of every clip that
// starts (tests and tools listen there).  The windowed front installs one with
// the device; a world without one gets the null mixer the first time a source
// needs it.  Sources hold the back end weakly, so a source destroyed after the
// audio (world shutdown) never calls into it.
#include "engine/audio/AudioBackend.h"
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace eng {

class AudioClip;
class World;

class AudioSystem {
public:
    explicit AudioSystem(std::shared_ptr<AudioBackend> backend, bool device = false);

    /// The audio of `world`, installing the null mixer when there is none.
    static AudioSystem& Of(World& world);
    /// Installs audio on `world` with the device back end; without a device, logs one
    /// line and installs the null mixer.  Returns whether a device was opened.
    static bool InstallWithDevice(World& world);
    /// The same with a device opened before (MakeOpenALBackend, which may run on a thread
    /// of its own while the window opens); null with the `error` it gave.
    static bool InstallWithDevice(World& world, std::unique_ptr<AudioBackend> device, const std::string& error);
    /// Installs the null mixer (replacing what was there).
    static void InstallNull(World& world);

    const std::shared_ptr<AudioBackend>& backend() const { return backend_; }
    bool hasDevice() const { return device_; }

    /// Cached load by resource path (see AudioClip::Load).
    std::shared_ptr<AudioClip> Clip(const std::string& resourcePath);

    /// Called with the clip's path and the real time each time a source starts a clip.
    std::function<void(const std::string& path, double realTime)> onStart;

private:
    std::shared_ptr<AudioBackend> backend_;
    bool device_ = false;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::set<std::string> missing_;
    std::set<std::string> loadingLayers_; // layered clips being read (a loop among them is refused)
};

} // namespace eng
