// Textures of the asset generator: an RGBA image in memory and its PNG file. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Image {
    Image(int width, int height) : width(width), height(height), pixels(static_cast<std::size_t>(width) * height * 4) {}

    // Pixel (x, y), row 0 at the top: four bytes R, G, B, A.
    uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }

    int width;
    int height;
    std::vector<uint8_t> pixels;
};

// Writes the image as a PNG file; false, with a message on standard error, when it cannot be written.
bool WritePng(const std::string& path, const Image& image);

} // namespace assetgen
