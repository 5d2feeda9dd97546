#ifndef MODELOBJ_TEXT_H
#define MODELOBJ_TEXT_H

// The OBJ and MTL readers scan their files as the C stream scan functions do ("%s", "%f",
// "%d", literal characters), but over the whole file held in memory instead of one library
// call per token. Where the stream functions would overrun a fixed buffer (tokens and lines
// of any length) or leave half a number consumed, the rules below say what happens instead.

#include <string_view>
#include <vector>

// The character at i of a token, '\0' past its end, as a C string would give it.
inline char CharAt(std::string_view token, size_t i)
{
    return i < token.size() ? token[i] : '\0';
}

// Reads the whole file as bytes; false if it cannot be opened or read.
bool ReadTextFile(const char* path, std::vector<char>& text);

class OBJScanner
{
public:
    OBJScanner(const char* begin, const char* end);
    explicit OBJScanner(std::string_view text);

    // "%s": skips white space, then takes the non-blank characters that follow, whatever
    // their number. False at the end of the text. The token ends at its first NUL byte, as
    // a C string would, though the whole blank-free run is consumed.
    bool ReadToken(std::string_view& token);

    // Consumes the rest of the current line, its line break included, however long it is.
    void DiscardLine();

    // Consumes the rest of the current line and returns its first (or last) blank-separated
    // word; empty if the line holds none.
    std::string_view ReadLineFirstWord();
    std::string_view ReadLineLastWord();

    // "%f": white space, then the longest prefix that reads as a number in the stream
    // functions' grammar (decimal, hexadecimal, inf, infinity, nan; an exponent marker
    // without digits is consumed and ignored). On failure nothing beyond the white space is
    // consumed, so the text that failed is read again as the next token.
    bool ScanFloat(float& value);

    // "%d": white space, an optional sign and decimal digits. The value saturates at ±2^62
    // rather than wrapping, so an absurdly long number can never alias a valid index. On
    // failure nothing beyond the white space is consumed.
    bool ScanInteger(long long& value);

    // A literal character of a scan format: no white space is skipped.
    bool SkipChar(char c);

    void Rewind() { mpCursor = mpBegin; }

private:
    std::string_view ReadLine();

    const char* mpBegin;
    const char* mpCursor;
    const char* mpEnd;
};

#endif
