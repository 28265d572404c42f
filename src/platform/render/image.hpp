#pragma once
// An RGBA8 picture in memory, row 0 at the top: procedural art, font atlases and screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace velmar {

struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

Rgba8 ToRgba8(Color c);
Color ToColor(Rgba8 c);

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Empty() const { return m_Width <= 0 || m_Height <= 0; }
    Rgba8 Get(int x, int y) const;
    void Set(int x, int y, Rgba8 c);
    const uint8_t* Data() const { return m_Pixels.data(); }
    uint8_t* Data() { return m_Pixels.data(); }
    // Copies `src` into this image with its top-left corner at (x, y), clipped to the bounds.
    void Blit(const Image& src, int x, int y);
    void FlipVertically();

    // Writes a PNG; false (with an error line naming the path) when it cannot be written.
    bool WritePng(const std::string& path) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};

}  // namespace velmar
