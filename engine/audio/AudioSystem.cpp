/*
 * Gives a world its audio service and loads clips for it by resource path. Installing wraps either
 * an opened device or the null mixer in an AudioSystem, and Of falls back to the null mixer so
 * callers get a service either way. Clip looks in the world's own maps first, then on disk, and
 * calls itself for the parts of a layered clip.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipCache.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include <fstream>
#include <iterator>

namespace eng {

AudioSystem::AudioSystem(std::shared_ptr<AudioBackend> backend, bool device)
    : backend_(std::move(backend)), device_(device) {}

AudioSystem& AudioSystem::Of(World& world) {
    if (auto* a = world.service<AudioSystem>()) return *a;
    InstallNull(world);
    return *world.service<AudioSystem>();
}

void AudioSystem::InstallNull(World& world) {
    // The clock callback keeps this pointer and reads the time at each call, so the world must
    // outlive the back end's use of it.
    World* w = &world;
    world.SetService(std::make_unique<AudioSystem>(
        std::shared_ptr<AudioBackend>(MakeNullAudioBackend([w] { return w->time().unscaledTime; }))));
}

bool AudioSystem::InstallWithDevice(World& world) {
    std::string error;
    auto device = MakeOpenALBackend(&error);
    return InstallWithDevice(world, std::move(device), error);
}

bool AudioSystem::InstallWithDevice(World& world, std::unique_ptr<AudioBackend> device, const std::string& error) {
    if (!device) {
        Logf("Audio: no sound device ({}); the game runs on without sound", error);
        InstallNull(world);
        return false;
    }
    world.SetService(std::make_unique<AudioSystem>(std::shared_ptr<AudioBackend>(std::move(device)), true));
    return true;
}

std::shared_ptr<AudioClip> AudioSystem::Clip(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    if (auto it = clips_.find(resourcePath); it != clips_.end()) return it->second;
    // A failed path is remembered, so a file added later is not picked up by this AudioSystem.
    if (missing_.count(resourcePath)) return nullptr;
    const std::string base = AudioResourceRoot() + "/" + resourcePath;
    std::string error;
    // A .layers file wins over a .wav of the same name.
    if (std::ifstream in(base + ".layers"); in) {
        // A layered clip: its layers come through this cache, so a stem is held once.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The set holds paths still being read further up the call chain. If A lists B and B lists
        // A, the inner request for A finds itself here and gets null instead of recursing forever.
        if (!loadingLayers_.insert(resourcePath).second) {
            Logf("Audio: \"{}\" names itself among its layers", resourcePath);
            return nullptr;
        }
        auto clip = AudioClip::FromLayers(text, [this](const std::string& p) { return Clip(p); }, &error);
        // Removed on success and failure alike, since the path is no longer being read.
        loadingLayers_.erase(resourcePath);
        if (!clip) {
            Logf("Audio: cannot load clip \"{}\" from {}.layers: {}", resourcePath, base, error);
            missing_.insert(resourcePath);
            return nullptr;
        }
        clip->path = resourcePath;
        clips_[resourcePath] = clip;
        return clip;
    }
    const std::string file = base + ".wav";
    auto clip = SharedClipFromFile(file, resourcePath, &error);  // read once per process
    if (!clip) {
        // One line per missing path; the source stays silent.
        Logf("Audio: cannot load clip \"{}\" from {}: {}", resourcePath, file, error);
        missing_.insert(resourcePath);
        return nullptr;
    }
    clips_[resourcePath] = clip;
    return clip;
}

} // namespace eng
