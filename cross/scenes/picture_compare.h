// How many pixels of two same-sized RGBA8 pictures differ by more than a tolerance in any of
// their four channels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scenes {

size_t CountDifferingPixels(const uint8_t* a, const uint8_t* b, size_t pixelCount, int tolerance);

} // namespace scenes
