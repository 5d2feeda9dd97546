// A 5 x 7 pixel font for the markings painted on the car: digits, a dash and the letters
// of the maker's name.
#pragma once

// Whether text covers point (x, y), in glyph pixels from the text's top left corner; x runs
// along the text, y downwards. Each character takes 6 columns (one of them spacing).
bool TextCovers(const char* text, double x, double y);

// Width of `text` in glyph pixels, without the trailing spacing column.
double TextWidth(const char* text);

inline constexpr double kGlyphHeight = 7.0;
