#pragma once
// What the front and the first scene call to put the ad layer into a world.
//
//   front, before the first scene:   std::string err;
//                                    eng::adsdk::AdNetworkConfig cfg;
//                                    if (!opt.adsPath.empty() && !LoadAdsConfig(opt.adsPath, cfg, err)) exit 2 with err;
//                                    InstallAds(world, cfg);
//                                    session->SetDump("ads", [&world] { return DumpAdsJson(world); });
//   first scene's builder:           CreateAdsManagerObject(world);
#include "engine/adsdk/AdNetwork.h"
#include <string>

namespace eng {
class SceneObject;
class World;
} // namespace eng
class AdmobAdsManager;

/// Reads the sandbox network's configuration (`--ads FILE`, JSON): a regular file of at
/// most 1 MB, as the front takes it.  False with a one-line message naming the file and
/// the fault on bad input.
bool LoadAdsConfig(const std::string& path, eng::adsdk::AdNetworkConfig& out, std::string& error);
/// Installs the sandbox ad network (a world service and its frame system) with `config`.
void InstallAds(eng::World& world, const eng::adsdk::AdNetworkConfig& config = {});
/// Creates the ads manager's object ("AdmobAdsManager") with its identifier sets and
/// the ad inspector ("AdInspector.Toggle"); it survives every scene change.  Installs
/// the default network when none is.
eng::SceneObject* CreateAdsManagerObject(eng::World& world);
/// The scene data of the manager: the three identifier sets and the test switch.
void SetAdsManagerSceneData(AdmobAdsManager& manager);
/// The `DUMP ads` line's JSON: per format its tier, status, loaded flag and last events.
std::string DumpAdsJson(eng::World& world);
