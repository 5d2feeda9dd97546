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

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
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
    const long total = long(a.width) * a.height;
    long differing = 0;
    for (long i = 0; i < total; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a.pixels.get()[i * 4 + c]) - int(b.pixels.get()[i * 4 + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    std::printf("%ld %ld %.3f\n", differing, total, total ? 100.0 * double(differing) / double(total) : 0.0);
    return EXIT_SUCCESS;
}
