/*
 * Checks OBJScanner against the C library: the same text goes to the scanner and to sscanf, strtof
 * or strtoll, and both the value and the place where reading stopped must agree. The stopping
 * place is compared by reading the next token from each side. Table-driven cases cover odd
 * spellings, and seeded random ones cover rounding and the shortcut for index triples. The last
 * three tests fix how numbers, literals, words and lines treat blanks, line breaks and the end of
 * the text.
 */
#include "obj_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
// Numbers in every form the stream scan accepts, and the near misses around them.
const char* const kNumbers[] = {
    "0",
    "1",
    "-1",
    "+1",
    "2.",
    "3.0",
    "+2.",
    "-.5",
    ".5",
    "1e2",
    "2.e1",
    "3.1e2",
    "1e+2",
    "3.1+e2",
    "1e-2",
    "3.1-e2",
    "1E2",
    "1e10",
    "1e50",
    "-1e50",
    "1e-50",
    "1e-40",
    "0.1",
    "3.4028235e38",
    "1.17549435e-38",
    "123456789012345678901234567890",
    "0.000000000000000000000000000000000000000000001",
    "1e",
    "1e+",
    "1.5e",
    "1.5ex",
    "inf",
    "-inf",
    "INF",
    "infinity",
    "Infinityx",
    "infx",
    "nan",
    "-nan",
    "NaN",
    "nan(123)",
    "0x1p3",
    "0x1.8p1",
    "-0x10",
    "0x.8",
    "0x1p",
    "00012",
    "-0",
    "1,5",
    "1/2/3",
    "12//7",
    "99999999999",
    "-2147483649",
    "2147483648",
    "4294967297",
    // failures
    "x",
    "-x",
    "+",
    "-",
    ".",
    "-.",
    ". 5",
    "- 5",
    "in",
    "i",
    "n",
    "na",
    "newmtl",
    "0x",
    "0xg",
    "/1",
    "",
};

// Any two NaNs count as equal, whatever their bits. Everything else must match bit for bit, so 0
// and -0 are different.
bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

namespace {
// Each number alone (the general scan), and padded so that the eight-byte shortcuts apply.
std::vector<std::string> Framings(const std::string& number)
{
    // The text after the number also checks where it ends: a blank and a slash, or a line break
    // followed by more digits that must not be joined to it.
    return {number, number + std::string(24, ' '), " " + number + " /" + std::string(24, 'x'),
            "\t" + number + "\n" + std::string(24, '9')};
}
} // namespace

TEST(OBJScanner, FloatsReadAsTheStreamScanReadsThem)
{
    for (const char* bare : kNumbers) {
        for (const std::string& framed : Framings(bare)) {
            const char* number = framed.c_str();
            float expected = 0.0f;
            int consumed = 0;
            // The %n conversion is not counted in the result, so 1 means that the number was read.
            // It also leaves in consumed the offset at which the scanner should stop.
            const bool scanned = std::sscanf(number, "%f%n", &expected, &consumed) == 1;

            OBJScanner text(framed);
            float actual = 0.0f;
            ASSERT_EQ(text.ScanFloat(actual), scanned) << number;
            // This differs from sscanf, which may already have taken the first characters of a
            // word such as newmtl before giving up.
            if (!scanned) {
                // Nothing is consumed: the text is read again as the next token.
                std::string_view token;
                std::string_view expectedToken;
                OBJScanner reference(framed);
                reference.ReadToken(expectedToken);
                if (text.ReadToken(token)) {
                    EXPECT_EQ(token, expectedToken) << number;
                }
                continue;
            }
            EXPECT_TRUE(SameFloat(actual, expected)) << number << ": " << actual << " vs " << expected;
            std::string_view rest;
            std::string_view expectedRest;
            // Starts where sscanf stopped. For "1,5" the value is 1 and both sides must go on with
            // ",5"; if nothing is left, both give an empty view.
            OBJScanner reference(std::string_view(number + consumed));
            reference.ReadToken(expectedRest);
            EXPECT_EQ(text.ReadToken(rest) ? rest : std::string_view(), expectedRest) << number;
        }
    }
}

// Fixed-point decimals of every length around the exact shortcut's limits (2^24, ten digits
// after the point) must round exactly as the C conversion does.
TEST(OBJScanner, RandomDecimalsRoundAsTheCConversion)
{
    // The fixed seed repeats the same numbers in each run, so a failure can be reproduced.
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 200000; ++i) {
        const int integerDigits = static_cast<int>(random() % 10);
        const int fractionDigits = static_cast<int>(random() % 13);
        std::string number = (random() & 1) ? "-" : "";
        for (int d = 0; d < integerDigits; ++d)
            number += static_cast<char>('0' + random() % 10);
        // A number without integer digits always gets a point and at least one digit after it, as
        // in ".7", so the text is never just a sign or a point.
        if (fractionDigits > 0 || integerDigits == 0)
            number += '.';
        for (int d = 0; d < fractionDigits || (integerDigits == 0 && d == 0); ++d)
            number += static_cast<char>('0' + random() % 10);

        const float expected = std::strtof(number.c_str(), nullptr);
        // The bare number ends with the text, and the padded one leaves room for reading eight
        // bytes at once. Both ways must round alike.
        for (const std::string& framed : {number, " " + number + std::string(24, ' ')}) {
            OBJScanner text(framed);
            float actual = 0.0f;
            ASSERT_TRUE(text.ScanFloat(actual)) << framed;
            ASSERT_TRUE(SameFloat(actual, expected)) << framed << ": " << actual << " vs " << expected;
        }
    }
}

TEST(OBJScanner, IntegersReadAsTheStreamScanReadsThemWithinRange)
{
    for (const char* bare : kNumbers) {
        for (const std::string& framed : Framings(bare)) {
            const char* number = framed.c_str();
            int expected = 0;
            int consumed = 0;
            const bool scanned = std::sscanf(number, "%d%n", &expected, &consumed) == 1;

            OBJScanner text(framed);
            long long actual = 0;
            ASSERT_EQ(text.ScanInteger(actual), scanned) << number;
            // Skipping uses a scanner of its own, because it has to accept the same texts and stop
            // at the same place as reading the value does.
            OBJScanner skipping(framed);
            ASSERT_EQ(skipping.SkipInteger(), scanned) << number;
            if (!scanned)
                continue;
            // Out of range the stream scan wraps; here the value is kept (saturating at 2^62), so
            // it stays outside every index.
            constexpr long long limit = 1LL << 62;
            // strtoll stops at the limits of 64 bits, so its result is cut to the scanner's
            // narrower limit. The 30-digit entry thus becomes 2^62, while 4294967297 stays as it
            // is and does not turn into 1.
            const long long exact = std::clamp(std::strtoll(number, nullptr, 10), -limit, limit);
            EXPECT_EQ(actual, exact) << number;
            // sscanf is a valid reference only while the value fits an int.
            if (exact >= -2147483648LL && exact <= 2147483647LL) {
                EXPECT_EQ(actual, expected) << number;
            }
            std::string_view rest, skippedRest, expectedRest;
            OBJScanner reference(std::string_view(number + consumed));
            reference.ReadToken(expectedRest);
            EXPECT_EQ(text.ReadToken(rest) ? rest : std::string_view(), expectedRest) << number;
            EXPECT_EQ(skipping.ReadToken(skippedRest) ? skippedRest : std::string_view(), expectedRest) << number;
        }
    }
}

// The plain-corner shortcut must consume and read exactly what "%d/%d/%d" does, one integer
// and literal at a time, whenever it accepts a corner.
TEST(OBJScanner, PlainIndexTripleReadsAsThreeIntegerScans)
{
    std::mt19937_64 random(3);
    // The slash is listed twice, and three times out of four the list is not used at all, so many
    // corners come out well formed while the rest break in varied places.
    const char* const pieces[] = {"/", "/", "//", " ", "-", "x", "\n", "0"};
    int accepted = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string corner = (random() & 1) ? " " : "";
        for (int part = 0; part < 4; ++part) {
            const int digits = static_cast<int>(random() % 11);
            for (int d = 0; d < digits; ++d)
                corner += static_cast<char>('0' + random() % 10);
            corner += (random() % 4) ? "/" : pieces[random() % 8];
        }
        // A further corner follows, so reading too far shows up in the next token. The blanks
        // leave room for the shortcut's wide reads at the end.
        corner += " 7/8/9" + std::string(32, ' ');

        OBJScanner shortcut(corner);
        long long values[3] = {};
        // A refused corner must be left untouched, because the caller then reads it the general
        // way from the same place.
        if (!shortcut.ScanPlainIndexTriple(values)) {
            std::string_view untouched;
            ASSERT_TRUE(shortcut.ReadToken(untouched));
            OBJScanner reference(corner);
            std::string_view expected;
            reference.ReadToken(expected);
            ASSERT_EQ(untouched, expected) << corner;
            continue;
        }
        ++accepted;
        OBJScanner general(corner);
        long long expected[3] = {};
        // This is the general path that the shortcut stands in for. A literal is matched without
        // skipping blanks, so "1 /2/3" must not be accepted as a triple.
        ASSERT_TRUE(general.ScanInteger(expected[0]) && general.SkipChar('/') && general.ScanInteger(expected[1]) &&
                    general.SkipChar('/') && general.ScanInteger(expected[2]))
            << corner;
        EXPECT_EQ(values[0], expected[0]) << corner;
        EXPECT_EQ(values[1], expected[1]) << corner;
        EXPECT_EQ(values[2], expected[2]) << corner;
        std::string_view rest, expectedRest;
        general.ReadToken(expectedRest);
        shortcut.ReadToken(rest);
        EXPECT_EQ(rest, expectedRest) << corner;
    }
    // A shortcut that refused every corner would pass all the checks above, so a minimum number of
    // accepted ones is required.
    EXPECT_GT(accepted, 1000);
}

// The number is found behind a blank and a line break, but the blank after 12 stops the literal.
// The failed SkipChar consumes nothing, and ReadToken, which does skip blanks, still finds "/3".
TEST(OBJScanner, NumbersSkipLineBreaksButLiteralsSkipNothing)
{
    OBJScanner text(" \n 12 /3");
    long long value = 0;
    ASSERT_TRUE(text.ScanInteger(value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(text.SkipChar('/'));
    std::string_view token;
    ASSERT_TRUE(text.ReadToken(token));
    EXPECT_EQ(token, "/3");
}

// Both word functions consume their whole line, which is why each gets its own scanner. The last
// word comes without the trailing blanks and the carriage return. After the token next, the rest
// of its line is still pending and DiscardLine takes it; the empty line then gives an empty word
// and is used up as well.
TEST(OBJScanner, LineWordsAndDiscards)
{
    const char* const lines = "  first second  \r\nnext\n\n";
    OBJScanner text(lines);
    OBJScanner copy(lines);
    EXPECT_EQ(text.ReadLineFirstWord(), "first");
    EXPECT_EQ(copy.ReadLineLastWord(), "second");
    std::string_view token;
    ASSERT_TRUE(text.ReadToken(token));
    EXPECT_EQ(token, "next");
    text.DiscardLine();
    EXPECT_EQ(text.ReadLineFirstWord(), "");
    EXPECT_FALSE(text.ReadToken(token));
}

// A token may end with the text itself. After that each call reports failure or an empty word, and
// going on past the end changes nothing.
TEST(OBJScanner, TextEndingInsideATokenOrNumber)
{
    OBJScanner text("abc");
    std::string_view token;
    ASSERT_TRUE(text.ReadToken(token));
    EXPECT_EQ(token, "abc");
    EXPECT_FALSE(text.ReadToken(token));
    float value = 0;
    EXPECT_FALSE(text.ScanFloat(value));
    text.DiscardLine();
    EXPECT_EQ(text.ReadLineFirstWord(), "");
}
