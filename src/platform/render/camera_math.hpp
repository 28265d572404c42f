#pragma once
// CameraView matrices for our y-up world where cameras look along their local +z (GL looks along -z).
#include "platform/render/render_types.hpp"

namespace velmar {

Mat4 ViewMatrix(const CameraView& camera);
Mat4 ProjectionMatrix(const CameraView& camera, float aspect);
Mat4 ViewProjection(const CameraView& camera, int width, int height);

struct ScreenPoint {
    float x = 0.0f;      // pixels from the left
    float y = 0.0f;      // pixels from the top
    float depth = 0.0f;  // distance along the view axis; <= 0 is behind the camera
    bool visible = false;
};

// Where a world point lands in a width × height picture (as a screenshot shows it).
ScreenPoint WorldToScreen(const CameraView& camera, int width, int height, Vec3 world);
// An orthographic projection of pixel coordinates with the origin at the top-left.
Mat4 PixelProjection(int width, int height);

}  // namespace velmar
