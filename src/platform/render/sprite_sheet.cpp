/*
 * Looks up clips by name and turns frame numbers into atlas rectangles and world sizes.
 */
#include "platform/render/sprite_sheet.hpp"

#include <algorithm>

namespace velmar {

const SpriteClipInfo* SpriteSheet::Find(std::string_view name) const {
    for (const SpriteClipInfo& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

int SpriteSheet::FrameCount() const {
    int n = 0;
    // Clips may overlap or leave gaps, so the furthest clip end counts, not a sum.
    for (const SpriteClipInfo& c : clips) n = std::max(n, c.firstFrame + c.frameCount);
    return n;
}

UvRect SpriteSheet::FrameUv(int frame) const {
    if (atlas.Empty() || columns <= 0) return {};
    // With 4 columns, frame 6 is column 2, row 1.
    const int col = frame % columns, row = frame / columns;
    const float w = static_cast<float>(atlas.Width()), h = static_cast<float>(atlas.Height());
    return {col * cellSize / w, row * cellSize / h, (col + 1) * cellSize / w, (row + 1) * cellSize / h};
}

Vec2 SpriteSheet::FrameSize() const {
    const float s = static_cast<float>(cellSize) / pixelsPerUnit;
    return {s, s};
}

}  // namespace velmar
