/*
 * Answers whether a point lies on a lit pixel of a line of text, by looking it up in a fixed table
 * of 5 x 7 patterns. The column divided by 6 picks the character and the remainder picks the
 * column inside it. Characters without a pattern stay blank but keep their width.
 */
#include "glyphs.h"

#include <cmath>
#include <cstring>

namespace
{

struct Glyph
{
    char character;
    const char* rows[7]; // '#' marks a lit pixel
};

constexpr Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#   #", "# # #", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
};

const Glyph* Find(char character)
{
    for (const Glyph& glyph : kGlyphs)
        if (glyph.character == character)
            return &glyph;
    return nullptr;
}

} // namespace

bool TextCovers(const char* text, double x, double y)
{
    // Keeps the row index within 0 to 6 and stops a negative column from wrapping when cast to
    // size_t.
    if (x < 0.0 || y < 0.0 || y >= kGlyphHeight)
        return false;
    int column = static_cast<int>(std::floor(x));
    // For example, x = 13.2 gives column 13, hence character 2 and inner column 1.
    size_t index = static_cast<size_t>(column / 6);
    if (index >= std::strlen(text))
        return false;
    int inGlyph = column % 6;
    const Glyph* glyph = Find(text[index]);
    if (glyph == nullptr || inGlyph == 5)
        return false;
    return glyph->rows[static_cast<int>(y)][inGlyph] == '#';
}

double TextWidth(const char* text)
{
    size_t length = std::strlen(text);
    // Three characters give 17; an empty text needs its own case because 0 - 1 would wrap in
    // size_t.
    return length == 0 ? 0.0 : static_cast<double>(length * 6 - 1);
}
