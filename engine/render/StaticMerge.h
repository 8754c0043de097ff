#pragma once
// Static scenery merged for drawing: meshes of one look that never move, each textured with
// an image of one atlas, become one mesh in the world over the atlas, drawn in one call.
// Done once, when the scene is built.  Only the drawing moves: the sources keep their
// objects, names and colliders, their renderers are switched off.  What moves or is shown
// and hidden on its own is not to be given to it.
//
// An atlas image cannot repeat inside the atlas, so triangles whose texture coordinates
// run over several repeats are cut where the coordinates pass a whole number: each piece
// then lies within one repeat, which maps onto the image's place in the atlas.
#include "engine/core/Math.h"
#include "engine/render/TextureAtlas.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Mesh;
class MeshRenderer;
class SceneObject;
class World;

/// The triangles of `m` cut where their texture coordinates pass a whole number; each
/// piece's coordinates are those within its repeat (0..1), its points, normals and
/// coordinates in between those of its triangle's corners.
std::shared_ptr<Mesh> SplitAtRepeats(const Mesh& m);

/// One mesh to merge: its data, where it stands, and its image in the atlas.
struct MergePart {
    const Mesh* mesh = nullptr;
    Mat4 model{1};
    const atlas::Tile* tile = nullptr;
};

/// The parts in the world, in one mesh with texture coordinates of the atlas.
std::shared_ptr<Mesh> MergeIntoAtlas(const std::vector<MergePart>& parts, const atlas::Layout& layout);

/// Merges the renderers whose material has the first one's shader and colour and a main
/// texture that is an image of the atlas `atlasPath` (a resource path: its image and its
/// ".atlas" layout) into a new object `name` drawn with that material over the atlas; they
/// are switched off.  Renderers that do not fit stay as they are (one log line each).
/// Null, with a log line, when the atlas cannot be read or nothing fits.
SceneObject* MergeStatic(World& w, const std::string& name, const std::vector<MeshRenderer*>& sources,
                         const std::string& atlasPath);

} // namespace eng
