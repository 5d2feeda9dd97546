// Compares two pictures of one scene: the share of pixels that differ by more than a tolerance
// (2/255 unless given) in any of R, G, B and A.
//   velmora_picture_diff <a.png> <b.png> [tolerance]
// Prints "<differing pixels> <all pixels> <percent>"; exits 1 when a file cannot be read or the
// sizes differ.
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "picture_compare.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels {nullptr, stbi_image_free};
};

bool Load(const char* path, Picture& picture)
{
    int channels = 0;
    picture.pixels.reset(stbi_load(path, &picture.width, &picture.height, &channels, 4));
    if (!picture.pixels)
        std::fprintf(stderr, "velmora_picture_diff: %s: %s\n", path, stbi_failure_reason());
    return picture.pixels != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <a.png> <b.png> [tolerance]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const int tolerance = argc == 4 ? std::atoi(argv[3]) : 2;
    Picture a;
    Picture b;
    if (!Load(argv[1], a) || !Load(argv[2], b))
        return EXIT_FAILURE;
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "velmora_picture_diff: %d x %d against %d x %d\n", a.width, a.height, b.width, b.height);
        return EXIT_FAILURE;
    }
    const size_t total = size_t(a.width) * size_t(a.height);
    const size_t differing = scenes::CountDifferingPixels(a.pixels.get(), b.pixels.get(), total, tolerance);
    std::printf("%zu %zu %.3f\n", differing, total, total ? 100.0 * double(differing) / double(total) : 0.0);
    return EXIT_SUCCESS;
}
