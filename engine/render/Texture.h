#pragma once
// Textures are named by their resource path ("Uniform/UniformFootball_Brazil",
// "Numbers/number7").  The data model keeps the path and whether the file exists;
// decoding the pixels and uploading them is the drawing back end's work.
#include <memory>
#include <string>

namespace eng {

class Texture {
public:
    /// A texture for `resourcePath` (without extension).  Null, with one log line naming
    /// the path, when no such resource exists.  Loaded textures are shared per path.
    static std::shared_ptr<Texture> Load(const std::string& resourcePath);
    /// A texture that stands for a path without checking the file (tests, generated data).
    static std::shared_ptr<Texture> Named(const std::string& resourcePath);

    const std::string& path() const { return path_; }
    /// Full file path of the image on disk ("" for Named textures without a file).
    const std::string& file() const { return file_; }

    explicit Texture(std::string path, std::string file = {})
        : path_(std::move(path)), file_(std::move(file)) {}

    /// How a pixel takes its colour from the texels.  Point: the nearest texel of the
    /// nearest level, for a busy image seen small (a crowd), where it looks the same as
    /// blending four and costs less to sample on a GPU that is short of fill rate.
    /// Trilinear: four texels of each of the two nearest levels blended, and several
    /// samples along the slant of a surface seen at a grazing angle where the GPU can
    /// (anisotropic): fine lines on the ground stay smooth and steady far away.
    enum class Filter { Bilinear, Point, Trilinear };
    Filter filter = Filter::Bilinear;

    /// Slot for the back end's GPU object (opaque to the data model).
    std::shared_ptr<void> backendData;

private:
    std::string path_;
    std::string file_;
};

/// Directory of the generated resources: $FREEKICK_RESOURCES, else the build's.
std::string ResourceDirectory();
/// First existing file for a resource path with one of the extensions, or "".
std::string FindResourceFile(const std::string& resourcePath, std::initializer_list<const char*> extensions);

} // namespace eng
