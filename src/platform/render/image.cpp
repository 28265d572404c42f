/*
 * Keeps an RGBA picture as one packed byte array, row after row with four bytes per pixel, and
 * converts single colours between bytes and floats. Get, Set and Blit share one offset formula and
 * respect the image bounds. WritePng encodes the array in memory before it touches the file and
 * takes the first row as the top, so rows stored bottom up need FlipVertically first.
 */
#include "platform/render/image.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_io.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// Clamped first, since a value outside 0 to 1 would not fit a byte; 0.5 gives 127.5, rounded to
// 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

Rgba8 ToRgba8(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
Color ToColor(Rgba8 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

Image::Image(int width, int height, Rgba8 fill) : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)) {
    // Widened to size_t before multiplying, so a large image does not overflow int.
    m_Pixels.resize(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4);
    for (size_t i = 0; i < m_Pixels.size(); i += 4) {
        m_Pixels[i] = fill.r;
        m_Pixels[i + 1] = fill.g;
        m_Pixels[i + 2] = fill.b;
        m_Pixels[i + 3] = fill.a;
    }
}

Rgba8 Image::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {};
    const uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Copies pixels as they are, alpha included, without blending. With x = -2 and a source 5 wide, a
// wide enough target gets its columns 0 to 2 from source columns 2 to 4.
void Image::Blit(const Image& src, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(m_Width, x + src.Width()), y1 = std::min(m_Height, y + src.Height());
    // Rows need no such check, as the loop does not run when y1 <= y0, but a negative width would
    // become a huge size_t in the copy.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        std::memcpy(&m_Pixels[(static_cast<size_t>(row) * m_Width + x0) * 4],
                    &src.m_Pixels[(static_cast<size_t>(row - y) * src.Width() + (x0 - x)) * 4],
                    static_cast<size_t>(x1 - x0) * 4);
    }
}

void Image::FlipVertically() {
    const size_t stride = static_cast<size_t>(m_Width) * 4;
    std::vector<uint8_t> tmp(stride);
    // Swaps rows from both ends inwards; with an odd height the middle row stays put.
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = &m_Pixels[top * stride];
        uint8_t* b = &m_Pixels[bottom * stride];
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

bool Image::WritePng(const std::string& path) const {
    if (Empty()) {
        Log::Error("Cannot write PNG '" + path + "': the image is empty");
        return false;
    }
    // Encoded in memory, then written with every write checked: stb's own file writer ignores write errors
    // and leaves an empty file on a full disk.
    std::string png;
    // stb takes a plain function pointer, so the lambda captures nothing and receives the string
    // through context. It appends because the data may come in several pieces.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, m_Width, m_Height, 4, m_Pixels.data(), m_Width * 4) == 0) {
        Log::Error("Cannot write PNG '" + path + "': the image cannot be encoded");
        return false;
    }
    std::string error;
    if (!WriteFileReplacing(path, png, error)) {
        Log::Error("Cannot write PNG " + error);
        return false;
    }
    return true;
}

}  // namespace velmar
