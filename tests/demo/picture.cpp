#include "picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>

Rgb Picture::At(int x, int y) const
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

bool LoadPng(const std::string& path, Picture& picture, std::string* error)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels) {
        *error = path + ": " + stbi_failure_reason();
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return true;
}

bool SavePng(const std::string& path, const Picture& picture)
{
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3) != 0;
}

std::vector<Rgb> Corners(const Picture& picture)
{
    const int right = picture.width - 1;
    const int bottom = picture.height - 1;
    return {picture.At(0, 0), picture.At(right, 0), picture.At(0, bottom), picture.At(right, bottom)};
}

int CarPixelCount(const Picture& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            count += picture.At(x, y) != kClearColour;
    }
    return count;
}

double CarCentreX(const Picture& picture)
{
    double columns = 0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != kClearColour) {
                columns += x;
                ++count;
            }
        }
    }
    return count ? columns / count : -1;
}

double ShareDiffering(const Picture& a, const Picture& b, int threshold)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty())
        return 1;
    size_t differing = 0;
    for (size_t pixel = 0; pixel < a.rgb.size(); pixel += 3) {
        bool differs = false;
        for (size_t channel = pixel; channel < pixel + 3; ++channel)
            differs = differs || std::abs(int(a.rgb[channel]) - int(b.rgb[channel])) > threshold;
        differing += differs;
    }
    return double(differing) / double(a.rgb.size() / 3);
}

std::string Describe(const Rgb& colour)
{
    std::string text(1, '(');
    text += std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b);
    text += ')';
    return text;
}
