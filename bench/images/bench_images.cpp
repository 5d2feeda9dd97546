// Decodes every PNG, JPEG, BMP and TGA file of the repository's assets and of Debian's test
// models, each followed by the mip chain the texture loader builds, once with the loader's
// decoders and once with stb's, each decoder in a fresh child process so that its peak memory
// (ru_maxrss) is its own. Prints the best of three passes per format, the ratio new / stb and
// the peak memory; files one decoder refuses are counted apart.

#include "image_decoder.h"
#include "mip_chain.h"

#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ImageFile {
    std::string format;
    std::vector<uint8_t> bytes;
};

std::vector<ImageFile> FindImages()
{
    const std::map<std::string, std::string> formats = {
        {".png", "PNG"}, {".jpg", "JPEG"}, {".jpeg", "JPEG"}, {".bmp", "BMP"}, {".tga", "TGA"}};
    std::vector<ImageFile> images;
    for (const char* folder : {"Assets", "/usr/share/assimp/models"}) {
        if (!std::filesystem::exists(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            const auto format = formats.find(extension);
            if (!entry.is_regular_file() || format == formats.end())
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            images.push_back({format->second, std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {})});
        }
    }
    return images;
}

bool DecodeWithLoader(const std::vector<uint8_t>& bytes)
{
    d3dx11::Image image;
    std::string error;
    return d3dx11::DecodeImage(bytes.data(), bytes.size(), image, error);
}

bool DecodeWithStb(const std::vector<uint8_t>& bytes)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels,
                                            4);
    if (!pixels)
        return false;
    d3dx11::Image image;
    image.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    d3dx11::MipLevel top;
    top.width = static_cast<uint32_t>(width);
    top.height = static_cast<uint32_t>(height);
    top.rowPitch = top.width * 4;
    top.bytes.assign(pixels, pixels + static_cast<size_t>(top.rowPitch) * top.height);
    stbi_image_free(pixels);
    image.levels.push_back(std::move(top));
    d3dx11::GenerateMipChain(image);
    return true;
}

struct FormatResult {
    double seconds = 0;
    int files = 0;
    int refused = 0;
};

// Runs in the child: the best of three passes per format, written to the pipe.
void Measure(const std::vector<ImageFile>& images, bool (*decode)(const std::vector<uint8_t>&), int out)
{
    std::map<std::string, FormatResult> results;
    for (const ImageFile& image : images) {
        FormatResult& result = results[image.format];
        double best = 1e30;
        bool decoded = false;
        for (int pass = 0; pass < 3; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            decoded = decode(image.bytes);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        result.seconds += best;
        ++result.files;
        result.refused += decoded ? 0 : 1;
    }
    std::string text;
    for (const auto& [format, result] : results)
        text += format + " " + std::to_string(result.seconds) + " " + std::to_string(result.files) + " " +
                std::to_string(result.refused) + "\n";
    if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::_Exit(1);
}

struct Run {
    std::map<std::string, FormatResult> formats;
    long peakKiB = 0;
};

Run RunInChild(const std::vector<ImageFile>& images, bool (*decode)(const std::vector<uint8_t>&))
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(2);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Measure(images, decode, pipeEnds[1]);
        std::_Exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    Run run;
    run.peakKiB = usage.ru_maxrss;
    char format[16];
    double seconds = 0;
    int files = 0, refused = 0, used = 0;
    const char* p = text.c_str();
    while (std::sscanf(p, "%15s %lf %d %d%n", format, &seconds, &files, &refused, &used) == 4) {
        run.formats[format] = {seconds, files, refused};
        p += used;
    }
    return run;
}

} // namespace

int main()
{
    const std::vector<ImageFile> images = FindImages();
    if (images.empty()) {
        std::fprintf(stderr, "bench_images: no image files found (run from the repository root)\n");
        return 1;
    }
    const Run loader = RunInChild(images, DecodeWithLoader);
    const Run stb = RunInChild(images, DecodeWithStb);
    std::printf("%zu images, decoded with the mip chain the loader builds; best of 3 passes\n", images.size());
    std::printf("%-6s %6s %12s %12s %8s %s\n", "format", "files", "loader ms", "stb ms", "ratio",
                "refused (loader/stb)");
    double loaderTotal = 0, stbTotal = 0;
    for (const auto& [format, result] : loader.formats) {
        const FormatResult& peer = stb.formats.at(format);
        loaderTotal += result.seconds;
        stbTotal += peer.seconds;
        std::printf("%-6s %6d %12.2f %12.2f %8.2f %d/%d\n", format.c_str(), result.files, result.seconds * 1e3,
                    peer.seconds * 1e3, result.seconds / peer.seconds, result.refused, peer.refused);
    }
    std::printf("%-6s %6zu %12.2f %12.2f %8.2f\n", "all", images.size(), loaderTotal * 1e3, stbTotal * 1e3,
                loaderTotal / stbTotal);
    std::printf("peak memory: loader %.1f MiB, stb %.1f MiB (ratio %.2f)\n", loader.peakKiB / 1024.0,
                stb.peakKiB / 1024.0, static_cast<double>(loader.peakKiB) / static_cast<double>(stb.peakKiB));
    return 0;
}
