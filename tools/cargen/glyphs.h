// A 5 x 7 pixel font for the markings painted on the car: digits, a dash and the letters
// of the maker's name.
#pragma once

// Whether text covers point (x, y), in glyph pixels from the text's top left corner; x runs
// along the text, y downwards. Each character takes 6 columns (one of them spacing).
bool TextCovers(const char* text, float x, float y);

// Width of `text` in glyph pixels, without the trailing spacing column.
float TextWidth(const char* text);

inline constexpr float kGlyphHeight = 7.0f;
