/*
 * Turns a colour function into 8-bit RGBA pixels and hands them to stb_image_write. Paint fills
 * the buffer, which starts as zeros, and SavePng writes whatever it then holds.
 */
#include "image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kSamplesPerAxis = 3;

uint8_t ToByte(double value)
{
    // Clamping first keeps out-of-range colours from wrapping in the byte; 0.5 becomes 127.5 and
    // rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
{
}

void Image::Paint(const Painter& painter)
{
    constexpr double kWeight = 1.0 / (kSamplesPerAxis * kSamplesPerAxis);
    for (int y = 0; y < mHeight; ++y)
    {
        for (int x = 0; x < mWidth; ++x)
        {
            // Alpha is zeroed explicitly because Colour defaults it to 1, which would add 1/9 to
            // each average.
            Colour sum {0.0, 0.0, 0.0, 0.0};
            for (int sy = 0; sy < kSamplesPerAxis; ++sy)
            {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx)
                {
                    // Samples sit 1/6, 1/2 and 5/6 of the way across the pixel, so u stays
                    // strictly between 0 and 1.
                    double u = (static_cast<double>(x) + (static_cast<double>(sx) + 0.5) / kSamplesPerAxis) /
                               static_cast<double>(mWidth);
                    double v = (static_cast<double>(y) + (static_cast<double>(sy) + 0.5) / kSamplesPerAxis) /
                               static_cast<double>(mHeight);
                    Colour c = painter(u, v);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            }
            uint8_t* pixel =
                &mPixels[(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
            pixel[0] = ToByte(sum.r * kWeight);
            pixel[1] = ToByte(sum.g * kWeight);
            pixel[2] = ToByte(sum.b * kWeight);
            pixel[3] = ToByte(sum.a * kWeight);
        }
    }
}

bool Image::SavePng(const std::string& path) const
{
    // The last argument is the row stride in bytes: rows are packed, four bytes per pixel.
    return stbi_write_png(path.c_str(), mWidth, mHeight, 4, mPixels.data(), mWidth * 4) != 0;
}
