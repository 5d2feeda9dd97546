// An RGBA image painted from a colour function of the texture coordinates, saved as PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Colour
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0; // below 1, the demo's shader lets the texel glow
};

// Colour at texture coordinate (u, v), both in [0, 1), v = 0 at the top row.
using Painter = std::function<Colour(double u, double v)>;

class Image
{
public:
    Image(int width, int height);

    // Each pixel gets the average of a few samples spread over it, which smooths hard edges.
    void Paint(const Painter& painter);

    // Writes the image; false when the file cannot be written.
    bool SavePng(const std::string& path) const;

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mPixels; // RGBA, top row first
};
