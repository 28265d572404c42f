#pragma once
// A sprite sheet: square frames in one atlas, and the named clips that play runs of them. The renderer draws
// its frames; animation turns its clips into controller states.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"

namespace velmar {

struct SpriteClipInfo {
    std::string name;
    int firstFrame = 0;
    int frameCount = 1;
    float framesPerSecond = 8.0f;
    bool loop = true;
};

struct SpriteSheet {
    Image atlas;
    int cellSize = 128;  // square frames, laid out left to right, top to bottom
    int columns = 1;
    float pixelsPerUnit = 46.0f;
    Vec2 pivot{0.5f, 0.0f};  // within a frame, 0..1 from the bottom-left: the feet
    std::vector<SpriteClipInfo> clips;

    const SpriteClipInfo* Find(std::string_view name) const;
    int FrameCount() const;
    UvRect FrameUv(int frame) const;
    // Size of one frame in world units.
    Vec2 FrameSize() const;
};

}  // namespace velmar
