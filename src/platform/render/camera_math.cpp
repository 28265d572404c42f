/*
 * Builds the matrices that take world points to clip space and pixel coordinates to clip space.
 * The view matrix undoes the camera's position and rotation, the projection applies its lens, and
 * their product serves WorldToScreen, which finishes the trip to pixels on the CPU. Sizes and clip
 * distances are clamped so that degenerate input doesn't divide by zero.
 */
#include "platform/render/camera_math.hpp"

#include <algorithm>

namespace velmar {

Mat4 ViewMatrix(const CameraView& camera) {
    // For a unit quaternion the conjugate is the inverse, hence the normalisation first.
    const Quat inv = camera.rotation.Normalized().Conjugate();
    const Vec3 ax = inv * Vec3{1, 0, 0};
    const Vec3 ay = inv * Vec3{0, 1, 0};
    const Vec3 az = inv * Vec3{0, 0, 1};
    // The position is rotated too, because the matrix rotates a point before adding this offset.
    // An unrotated camera at z = -10 gives t.z = 10, so the world origin lands at view z = -10, in
    // front.
    const Vec3 t = inv * (-camera.position);
    Mat4 r;
    // Rows: camera right, up, and backward (negated forward), so that GL's -z is our forward.
    r.At(0, 0) = ax.x;
    r.At(0, 1) = ay.x;
    r.At(0, 2) = az.x;
    r.At(0, 3) = t.x;
    r.At(1, 0) = ax.y;
    r.At(1, 1) = ay.y;
    r.At(1, 2) = az.y;
    r.At(1, 3) = t.y;
    r.At(2, 0) = -ax.z;
    r.At(2, 1) = -ay.z;
    r.At(2, 2) = -az.z;
    r.At(2, 3) = -t.z;
    return r;
}

Mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    aspect = std::max(aspect, 1e-4f);
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    // Far is kept beyond near so the depth divisions below have a non-zero denominator.
    const float farClip = std::max(camera.farClip, nearClip + 1e-3f);
    if (!camera.orthographic) return Mat4::Perspective(camera.fieldOfView, aspect, nearClip, farClip);
    Mat4 r;
    const float h = std::max(camera.orthographicSize, 1e-4f);
    // orthographicSize is half the visible height: size 5 with aspect 2 maps y = 5 and x = 10 to
    // 1.
    r.At(0, 0) = 1.0f / (h * aspect);
    r.At(1, 1) = 1.0f / h;
    // View z is negative in front, so near 1 and far 3 give -1 and -2 here, mapping z = -1 to -1
    // and z = -3 to 1.
    r.At(2, 2) = -2.0f / (farClip - nearClip);
    r.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
    return r;
}

Mat4 ViewProjection(const CameraView& camera, int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The view matrix stands on the right because it must act on the point first.
    return ProjectionMatrix(camera, aspect) * ViewMatrix(camera);
}

ScreenPoint WorldToScreen(const CameraView& camera, int width, int height, Vec3 world) {
    const Mat4 vp = ViewProjection(camera, width, height);
    const float cx = vp.At(0, 0) * world.x + vp.At(0, 1) * world.y + vp.At(0, 2) * world.z + vp.At(0, 3);
    const float cy = vp.At(1, 0) * world.x + vp.At(1, 1) * world.y + vp.At(1, 2) * world.z + vp.At(1, 3);
    const float cw = vp.At(3, 0) * world.x + vp.At(3, 1) * world.y + vp.At(3, 2) * world.z + vp.At(3, 3);
    const Vec3 local = camera.rotation.Normalized().Conjugate() * (world - camera.position);
    ScreenPoint p;
    p.depth = local.z;
    // Returning before the divide leaves x and y at 0 and visible false, though depth is already
    // set.
    if (cw <= 1e-6f) return p;
    const float nx = cx / cw, ny = cy / cw;
    p.x = (nx * 0.5f + 0.5f) * static_cast<float>(width);
    // Clip y points up and pixel y points down, hence the flip: at height 600, ny = 0.5 gives 150.
    p.y = (0.5f - ny * 0.5f) * static_cast<float>(height);
    p.visible = local.z > camera.nearClip && nx >= -1.0f && nx <= 1.0f && ny >= -1.0f && ny <= 1.0f;
    return p;
}

Mat4 PixelProjection(int width, int height) {
    Mat4 r;
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    r.At(0, 0) = 2.0f / w;
    // The negative scale with the offset of 1 puts y = 0 at the top: at height 600, y = 600 maps
    // to -1.
    r.At(1, 1) = -2.0f / h;
    r.At(2, 2) = -1.0f;
    r.At(0, 3) = -1.0f;
    r.At(1, 3) = 1.0f;
    return r;
}

}  // namespace velmar
