/*
 * Compares two tightly packed RGBA8 pictures channel by channel, leaving each pixel at its first
 * channel beyond the tolerance so that it counts once.
 */
#include "picture_compare.h"

#include <cstdlib>

namespace scenes {

size_t CountDifferingPixels(const uint8_t* a, const uint8_t* b, size_t pixelCount, int tolerance)
{
    size_t differing = 0;
    for (size_t i = 0; i < pixelCount; ++i) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

} // namespace scenes
