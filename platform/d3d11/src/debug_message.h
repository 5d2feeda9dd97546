// One line to the debugger output, as the runtime's debug layer writes its messages.
#pragma once

namespace d3d11 {

[[gnu::format(printf, 1, 2)]] void Report(const char* format, ...);

} // namespace d3d11
