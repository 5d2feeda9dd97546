// Window pictures as the end-to-end tests read them: 8-bit RGB rows from the top, and the few
// measures the tests judge the demo's frames by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes

    Rgb At(int x, int y) const;
    bool operator==(const Picture&) const = default;
};

// The demo's clear colour: every pixel not in it belongs to the car.
constexpr Rgb kClearColour = {0, 0, 255};

// False (with the reason in *error) when the file cannot be read as an image.
bool LoadPng(const std::string& path, Picture& picture, std::string* error);
bool SavePng(const std::string& path, const Picture& picture);

// The four corner pixels, top left, top right, bottom left, bottom right.
std::vector<Rgb> Corners(const Picture& picture);

// How many pixels differ from the clear colour.
int CarPixelCount(const Picture& picture);
// The mean column of the car's pixels; -1 without any.
double CarCentreX(const Picture& picture);

// The share (0 to 1) of pixels with a channel that differs by more than threshold between two
// pictures of the same size; 1 when the sizes differ.
double ShareDiffering(const Picture& a, const Picture& b, int threshold);

std::string Describe(const Rgb& colour);
