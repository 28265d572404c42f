#pragma once
// Small anti-aliased 2D drawing helpers over an Image, for the procedural art. Coordinates are pixels
// with y down; shapes are blended "over" what is already there, with coverage from their distance field.
#include <span>

#include "platform/render/image.hpp"

namespace velmar {

class RasterCanvas {
public:
    explicit RasterCanvas(Image& image) : m_Image(image) {}

    void FillCircle(Vec2 center, float radius, Color color);
    // A stroke with round ends whose radius goes from ra at a to rb at b.
    void FillSegment(Vec2 a, Vec2 b, float ra, float rb, Color color);
    void FillSegment(Vec2 a, Vec2 b, float radius, Color color) { FillSegment(a, b, radius, radius, color); }
    void FillPolyline(std::span<const Vec2> points, float radius, Color color);
    void FillPolygon(std::span<const Vec2> points, Color color);
    void FillRect(float x0, float y0, float x1, float y1, Color color, float cornerRadius = 0.0f);
    // Straight pixel writes without blending (backgrounds of tiles).
    void Clear(Color color);
    void BlendPixel(int x, int y, Color color, float coverage);

    Image& Target() { return m_Image; }

private:
    template <class Distance>
    void Fill(float x0, float y0, float x1, float y1, Color color, Distance distance);
    Image& m_Image;
};

// Value noise that wraps every `period` cells, in [0, 1]: tiles made from it repeat seamlessly.
float TileNoise(float x, float y, int period, uint32_t seed);
// Several octaves of TileNoise (each octave doubles the period).
float TileFbm(float x, float y, int period, uint32_t seed, int octaves = 4);

}  // namespace velmar
