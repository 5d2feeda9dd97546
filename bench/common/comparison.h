// What every stand-in-against-its-peer benchmark needs besides the drawing itself.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// The share of pixels whose four channels each differ by at most `tolerance` between two
// pictures of the same size (0 when the sizes differ or there are no pixels).
double AlikeShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance);

// Keeps the memory the driver frees at the end of every frame in the process, for both paths
// alike. llvmpipe bins each frame into many 64 KiB blocks and frees them when the frame is
// drawn; glibc gives the top of its heap back to the kernel whenever more than its trim
// threshold is free there, and the next frame then faults in fresh zeroed pages. Whether that
// happens depends only on what else lies above those blocks in the heap at that moment, so one
// path can pay for it and the other not by chance. Called first in main.
void KeepFreedMemory();

} // namespace bench
