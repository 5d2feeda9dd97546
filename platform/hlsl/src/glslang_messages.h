// glslang's info log in the compiler's message format: "file:line: error: text", one a line,
// with glslang's summary and stage-banner lines left out.
#pragma once

#include <string>
#include <string_view>

namespace hlsl {

struct FormattedMessages {
    std::string text;
    bool hasErrors = false;
};

// Messages without a file name of their own take sourceName; warningsAreErrors reports every
// warning as an error.
FormattedMessages FormatGlslangLog(std::string_view log, const std::string& sourceName, bool warningsAreErrors);

} // namespace hlsl
