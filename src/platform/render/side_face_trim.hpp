#pragma once
// The visible parts of boxes' side faces. Level boxes stand side by side, deep along z, and most of each side
// face that turns to the camera is hidden behind the neighbouring box; a software rasteriser still pays for
// every pixel (and for every thin sliver) of it. This finds, for boxes whose axes are the world axes, the
// pieces of each camera-facing side face (the faces across x and y) that a neighbour does not hide: the part
// in front of the neighbour, and the narrow band seen past the neighbour's edge, which the box beside the
// neighbour hides further back.
#include <cstdint>
#include <vector>

#include "platform/math.hpp"

namespace velmar {

struct AxisBox {
    Vec3 centre;
    Vec3 half;  // half extents, all > 0
};

// One visible piece of a side face, in the box's unit coordinates ([-0.5, 0.5] on each axis): the quad with
// corners (u0, za0), (u1, zb0), (u1, zb1), (u0, za1). face: 0 the -x face, 1 +x, 2 -y, 3 +y; u runs along
// the face's other axis (y for x faces, x for y faces). A slanted far edge lets one quad cover the near part
// of a face and a band beside the hidden rectangle, instead of two.
struct SideRect {
    uint32_t box = 0;
    uint8_t face = 0;
    float u0 = -0.5f, u1 = 0.5f;
    float za0 = -0.5f, za1 = 0.5f;  // z range at u0
    float zb0 = -0.5f, zb1 = 0.5f;  // z range at u1
};

struct SideFaceTrimmer {
    // Tunables.
    float maxGap = 1.0f;       // neighbours farther from the face than this are not looked at
    float margin = 0.02f;      // world units the hidden rectangle is shrunk by on each side
    float minDistance = 1.0f;  // a neighbour this close to the camera might be cut by the near plane

    // Appends the rectangles of every camera-facing side face of `boxes` to `out` (faces the camera sees
    // edge-on or from behind get none). Every box here must be an opaque, closed box drawn in this frame:
    // a neighbour only hides what lies behind it.
    void Trim(const std::vector<AxisBox>& boxes, Vec3 camera, std::vector<SideRect>& out);

private:
    // Run-time: a dense grid over x and y of box indices (counting-sorted), rebuilt per call.
    void BuildGrid(const std::vector<AxisBox>& boxes);
    // Visits once each box in the cells over [a0, a1] along axis `ax` (0 x, 1 y) and [v0, v1] along the
    // other.
    template <class Visit>
    void ForEachIn(int ax, float a0, float a1, float v0, float v1, Visit&& visit);

    float m_CellSize = 1.0f;
    float m_OriginX = 0.0f, m_OriginY = 0.0f;
    int m_Columns = 0, m_Rows = 0;
    std::vector<uint32_t> m_CellStart;  // m_Columns * m_Rows + 1 offsets into m_CellBoxes
    std::vector<uint32_t> m_CellBoxes;
    std::vector<uint32_t> m_Fill;  // next free slot per cell while the grid is filled
    std::vector<uint32_t> m_Stamp;
    uint32_t m_StampValue = 0;
};

}  // namespace velmar
