#include "comparison.h"

#include <malloc.h>

namespace bench {

double AlikeShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    size_t alike = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool close = true;
        for (int shift = 0; shift < 32; shift += 8) {
            const int difference = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            close = close && difference >= -tolerance && difference <= tolerance;
        }
        alike += close;
    }
    return double(alike) / double(a.size());
}

void KeepFreedMemory()
{
    // Larger than any frame's binned scene here; the heap is still trimmed beyond it.
    constexpr int kTrimThreshold = 512 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

} // namespace bench
