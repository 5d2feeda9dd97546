#include "source_text.h"

namespace hlsl {

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        text.remove_prefix(kUtf8Mark.size());
    return text;
}

} // namespace hlsl
