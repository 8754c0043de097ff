#pragma once
// Animation sets shared by every world of the process.  A set is parsed once per
// file and then only read: its clips are baked and its controllers finalised, so
// any number of worlds on any threads may build figures from it at the same time.
// A file that changes on disk (size or modification time) is read again.
#include "engine/animation/AnimationSet.h"
#include <memory>
#include <string>

namespace eng::anim {

/// The set at a resource path ("Keeper/keeper"), read on first use; null with a reason
/// like LoadAnimationResource's.  Safe to call from several threads at once.
std::shared_ptr<const AnimationSet> SharedAnimationResource(const std::string& resourcePath,
                                                            std::string* error = nullptr);

} // namespace eng::anim
