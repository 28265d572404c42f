#pragma once
// The far backdrop of each world: two or three silhouette layers (hills, woods, mountains) drawn behind the
// level, each moving at its own fraction of the camera's speed so that the world has depth. The pictures are
// generated; each repeats seamlessly across.
#include <vector>

#include "platform/render/image.hpp"

namespace velmar {

struct BackdropLayer {
    int index = 0;          // which picture of the world (GenerateBackdropLayer)
    float parallax = 0.3f;  // 0: fixed to the screen, 1: moves with the play plane
    // The picture's bottom and top edges and its width, in units of the plane it sits in (the camera is that
    // plane's distance away: its focus distance over the parallax). Below the bottom edge its bottom row
    // continues down.
    float bottom = -10.0f;
    float top = 30.0f;
    float repeat = 160.0f;
};

// Far to near: worlds 1 (Cross Plains), 2 (Woodlands), 3 (Olympia); other numbers get world 1's.
std::vector<BackdropLayer> BackdropLayersForWorld(int world);
// A layer's picture: opaque below its silhouette, clear above it.
Image GenerateBackdropLayer(int world, int layer, int width = 512, int height = 256);

}  // namespace velmar
