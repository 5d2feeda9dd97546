// Feeds arbitrary bytes to the texture-file decoder as an image file (PNG and JPEG through
// libpng and libjpeg-turbo, BMP, TGA and DDS through our own readers), each followed by the mip
// chain the load builds. A refused file must say why; a decoded one must be an image Direct3D
// 11 could hold. Inputs over a small size limit, and those whose first byte is 0xF1 or 0xF2
// (standing for a FIFO or a device in the file's place; of the formats only TGA may start so,
// with the length of its identification field), go through the file helper, which
// must refuse them with a reason; the rest are decoded from memory, as the loader decodes what
// the helper read.

#include "image_decoder.h"

#include <regular_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Small enough that the oversize refusal is reached often, large enough for the seeds.
constexpr uint64_t kFuzzFileLimit = 16 * 1024;

const std::string& ScratchPath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-fuzz-textures-" + std::to_string(getpid()))).string();
    return path;
}

// Puts the bytes (or a FIFO, or a link to a device) where a file is read through the helper;
// false when it refused them, with a reason.
bool ReadBack(const uint8_t* data, size_t size, files::FileContents& contents)
{
    const std::string& path = ScratchPath();
    std::filesystem::remove(path);
    if (size > 0 && data[0] == 0xF1) {
        if (mkfifo(path.c_str(), 0600) != 0)
            std::abort();
    } else if (size > 0 && data[0] == 0xF2) {
        std::filesystem::create_symlink("/dev/zero", path);
    } else {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            std::abort();
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    contents = files::ReadWholeFile(path, kFuzzFileLimit);
    std::filesystem::remove(path);
    if (contents.failure == files::Failure::None)
        return true;
    if (contents.message.empty())
        std::abort();
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzFileLimit || (size > 0 && (data[0] == 0xF1 || data[0] == 0xF2))) {
        files::FileContents contents;
        if (ReadBack(data, size, contents))
            std::abort();
        return 0;
    }
    d3dx11::Image image;
    std::string error;
    if (!d3dx11::DecodeImage(data, size, image, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (image.levels.empty() || image.levels[0].width == 0 || image.levels[0].height == 0 ||
        image.levels[0].width > d3dx11::kMaxTextureSide || image.levels[0].height > d3dx11::kMaxTextureSide)
        std::abort();
    for (const d3dx11::MipLevel& level : image.levels) {
        if (level.bytes.size() < static_cast<size_t>(level.rowPitch))
            std::abort();
    }
    return 0;
}
