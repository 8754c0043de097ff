// Level chains written beside the generated textures: each holds its image's own pixels
// and the levels the renderer would make of them, and the renderer takes one only when
// it is whole and was made from the image file beside it as it is now.
#include "RenderFixture.h"
#include "engine/render/ImageLevels.h"
#include "engine/render/Texture.h"
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads in binary so no byte is translated; a file that cannot be opened gives an empty vector,
// not an error.
std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the bytes can be read back at once.
void WriteAll(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(TextureLevels, EveryGeneratedChainHoldsItsImageAndItsLevels) {
    const fs::path root = eng::ResourceDirectory();
    // Counts the images compared, so that directories without images cannot let the test pass
    // having checked nothing.
    int checked = 0;
    for (const char* dir : {"Textures", "UI", "Goal"}) {
        for (const auto& e : fs::directory_iterator(root / dir)) {
            if (e.path().extension() != ".png") continue;
            const fs::path levels = fs::path(eng::image::LevelsFileOf(e.path().string()));
            ASSERT_TRUE(fs::exists(levels)) << levels;
            int w = 0, h = 0;
            std::vector<uint8_t> rgba;
            ASSERT_TRUE(eng::gl::ReadPng(e.path().string(), w, h, rgba)) << e.path();
            const std::vector<unsigned char> chain = ReadAll(levels);
            int lw = 0, lh = 0, n = 0, dropped = 0;
            uint64_t madeFrom = 0;
            ASSERT_TRUE(eng::image::DecodeLevelsHeader(chain.data(), chain.size(), lw, lh, n, dropped, madeFrom)) << levels;
            const std::vector<unsigned char> png = ReadAll(e.path());
            // The hash is taken over the bytes of the PNG file, not its pixels, so saving the same
            // picture with other compression also calls for a new chain.
            EXPECT_EQ(madeFrom, eng::image::ImageHash(png.data(), png.size())) << levels << " was made from another image";
            // Fatal on a mismatch, because the comparisons below read the chain at offsets worked
            // out from these sizes.
            ASSERT_EQ(chain.size(), eng::image::kLevelsHeader + eng::image::ChainBytes(lw, lh)) << levels;
            // The first level kept: the image, bottom row first, halved as often as levels were left out.
            const size_t row = size_t(w) * 4;
            std::vector<unsigned char> first(rgba.size()), next;
            // Turns the rows over: with h = 4, row 0 is copied from row 3 and row 3 from row 0.
            for (int y = 0; y < h; ++y) std::memcpy(first.data() + size_t(y) * row, rgba.data() + size_t(h - 1 - y) * row, row);
            for (int i = 0; i < dropped; ++i) {
                int nw = 0, nh = 0;
                eng::image::HalveLevel(first.data(), w, h, next, nw, nh);
                // The level just made becomes the source of the next pass, and its byte count
                // becomes the length compared below. A 1024 x 512 image with two levels dropped
                // ends as 256 x 128.
                first.swap(next);
                w = nw;
                h = nh;
            }
            ASSERT_EQ(lw, w) << levels;
            ASSERT_EQ(lh, h) << levels;
            const unsigned char* at = chain.data() + eng::image::kLevelsHeader;
            ASSERT_EQ(0, std::memcmp(at, first.data(), first.size())) << levels;
            // Every next level: the last one halved, as the renderer makes them from an image.
            for (int level = 1; level < n; ++level) {
                int nw = 0, nh = 0;
                // Halves the stored level, already proved right by the comparison before, so w and
                // h must still be its size here and when stepping over it. For a 4 x 2 level the
                // next one starts 32 bytes on.
                eng::image::HalveLevel(at, w, h, next, nw, nh);
                at += size_t(w) * size_t(h) * 4;
                ASSERT_EQ(0, std::memcmp(at, next.data(), next.size())) << levels << " level " << level;
                w = nw;
                h = nh;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

// Each case puts a copy of one image beside a different chain and reads the texture's size: 4 x 2
// means the chain was taken, 128 x 128 that the image itself was decoded.
TEST(TextureLevels, TakenOnlyWhenWholeAndMadeFromTheImageBesideIt) {
    rendertest::GLWorld g;
    if (!g.Open(64, 64)) GTEST_SKIP() << g.error;
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("fk-texture-levels-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path source = fs::path(eng::ResourceDirectory()) / "Textures" / "shadow.png"; // 128 x 128
    const std::vector<unsigned char> png = ReadAll(source);
    const uint64_t hash = eng::image::ImageHash(png.data(), png.size());
    // A chain of another size (4 x 2) tells which one the renderer took.
    std::vector<unsigned char> pixels(4 * 2 * 4, 200);
    // One hash serves every case, since the copies made below are byte for byte the source image.
    const std::vector<unsigned char> good = eng::image::EncodeLevels(pixels.data(), 4, 2, hash);
    std::vector<unsigned char> badMagic = good;
    badMagic[0] = 'X';
    struct Case { const char* name; std::vector<unsigned char> chain; float wantW, wantH; };
    // Each refused chain departs from the good one in a single way, so a failure points at the
    // check that let it through.
    const Case cases[] = {
        {"whole_and_of_this_image", good, 4, 2},
        {"of_another_image", eng::image::EncodeLevels(pixels.data(), 4, 2, hash + 1), 128, 128},
        {"cut_short", std::vector<unsigned char>(good.begin(), good.end() - 1), 128, 128},
        {"longer", [&] { auto c = good; c.push_back(0); return c; }(), 128, 128},
        {"not_a_chain", badMagic, 128, 128},
        {"header_only", std::vector<unsigned char>(good.begin(), good.begin() + long(eng::image::kLevelsHeader)), 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".png");
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        // Written before the texture is made, so the chain is in place whenever the renderer looks
        // for it.
        WriteAll(eng::image::LevelsFileOf(file.string()), c.chain);
        auto t = std::make_shared<eng::Texture>(c.name, file.string());
        const eng::Vec2 size = eng::gl::TextureSize(t);
        EXPECT_EQ(size.x, c.wantW);
        EXPECT_EQ(size.y, c.wantH);
        // A refused chain must still leave a usable texture; 0 is GL's name for none.
        EXPECT_NE(eng::gl::TextureName(t), 0u);
    }
    // Reached even when a case fails, as EXPECT does not leave the test.
    fs::remove_all(dir);
}

} // namespace
