#include "glslang_messages.h"

#include <algorithm>
#include <cctype>

namespace hlsl {
namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool IsIgnored(std::string_view line)
{
    static constexpr std::string_view kBanners[] = {
        "Linked vertex stage:",
        "Linked fragment stage:",
        "Linked tessellation control stage:",
        "Linked tessellation evaluation stage:",
        "Linked geometry stage:",
        "Linked compute stage:",
        "",
    };
    if (std::find(std::begin(kBanners), std::end(kBanners), line) != std::end(kBanners))
        return true;
    return line.starts_with("Warning, version ") && line.ends_with(" is not yet complete; most version-specific "
                                                                   "features are present, but some are missing.");
}

// "N compilation errors.  No code generated."
bool IsSummary(std::string_view text)
{
    const size_t space = text.find(' ');
    return space != std::string_view::npos && AllDigits(text.substr(0, space)) &&
           text.substr(space + 1).starts_with("compilation errors.");
}

// String -1 is the preamble, which holds the defines.
std::string LocationName(std::string_view name, const std::string& sourceName)
{
    if (name.empty())
        return sourceName;
    return name == "-1" ? "<command line>" : std::string(name);
}

// One line of the log in the message format; false for a line that says nothing.
bool FormatLine(std::string_view line, const std::string& sourceName, bool warningsAreErrors, std::string& out,
                bool& isError)
{
    std::string_view rest = line;
    bool error = false;
    if (rest.starts_with("ERROR: ")) {
        rest.remove_prefix(7);
        error = true;
    } else if (rest.starts_with("WARNING: ")) {
        rest.remove_prefix(9);
    } else if (rest.starts_with("Warning, ")) {
        rest.remove_prefix(9);
        isError = warningsAreErrors;
        out = sourceName + ": " + (isError ? "error" : "warning") + ": " + std::string(Trimmed(rest));
        return true;
    } else {
        out = sourceName + ": " + std::string(line);
        return true;
    }
    rest = Trimmed(rest);
    if (rest.empty()) {
        out = sourceName + ": " + std::string(line);
        return true;
    }
    isError = error || warningsAreErrors;
    const size_t first = rest.find(':');
    const size_t second = first == std::string_view::npos ? first : rest.find(':', first + 1);
    if (second != std::string_view::npos && AllDigits(rest.substr(first + 1, second - first - 1))) {
        out = LocationName(rest.substr(0, first), sourceName) + ":" +
              std::string(rest.substr(first + 1, second - first - 1)) + ": " + (isError ? "error: " : "warning: ") +
              std::string(Trimmed(rest.substr(second + 1)));
        return true;
    }
    if (IsSummary(rest))
        return false;
    out = sourceName + ": " + (isError ? "error" : "warning") + ": " + std::string(rest);
    return true;
}

} // namespace

FormattedMessages FormatGlslangLog(std::string_view log, const std::string& sourceName, bool warningsAreErrors)
{
    FormattedMessages formatted;
    while (!log.empty()) {
        const size_t end = log.find('\n');
        const std::string_view line = log.substr(0, end);
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
        if (IsIgnored(line))
            continue;
        std::string out;
        bool isError = false;
        if (!FormatLine(line, sourceName, warningsAreErrors, out, isError))
            continue;
        formatted.text += out + "\n";
        formatted.hasErrors = formatted.hasErrors || isError;
    }
    return formatted;
}

} // namespace hlsl
