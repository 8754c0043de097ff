// In the page the generated PNG files are read back straight away and never sent
// anywhere: light compression writes them several times faster at no visible cost.
#include <stb_image_write.h>

namespace {
[[maybe_unused]] const int kQuickPng = (stbi_write_png_compression_level = 1, 0);
}
