#include "platform/render/side_face_trim.hpp"

#include <algorithm>
#include <cmath>

namespace velmar {
namespace {

float Axis(Vec3 v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }
// The box's extent along axis a.
float Lo(const AxisBox& b, int a) { return Axis(b.centre, a) - Axis(b.half, a); }
float Hi(const AxisBox& b, int a) { return Axis(b.centre, a) + Axis(b.half, a); }

// Squared distance from p to the box.
float SqrDistance(const AxisBox& b, Vec3 p) {
    float d = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float e = std::max(std::fabs(Axis(p, a) - Axis(b.centre, a)) - Axis(b.half, a), 0.0f);
        d += e * e;
    }
    return d;
}

// Whether the segment from `from` to `to` passes through the inside of the box.
bool SegmentCrosses(const AxisBox& b, Vec3 from, Vec3 to) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int a = 0; a < 3; ++a) {
        const float o = Axis(from, a), d = Axis(to, a) - o;
        const float lo = Lo(b, a), hi = Hi(b, a);
        if (std::fabs(d) < 1e-12f) {
            if (o <= lo || o >= hi) return false;
            continue;
        }
        float e0 = (lo - o) / d, e1 = (hi - o) / d;
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
    }
    return t1 - t0 > 1e-6f && t0 < 1.0f;
}

// The grid never has more cells than this: wide levels get larger cells.
constexpr float kMaxCells = 65536.0f;

}  // namespace

void SideFaceTrimmer::BuildGrid(const std::vector<AxisBox>& boxes) {
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const AxisBox& b : boxes) {
        x0 = std::min(x0, Lo(b, 0));
        x1 = std::max(x1, Hi(b, 0));
        y0 = std::min(y0, Lo(b, 1));
        y1 = std::max(y1, Hi(b, 1));
    }
    const float w = std::max(x1 - x0, 1e-3f), h = std::max(y1 - y0, 1e-3f);
    m_CellSize = std::max(1.0f, std::sqrt(w * h / kMaxCells));
    m_OriginX = x0;
    m_OriginY = y0;
    m_Columns = static_cast<int>(w / m_CellSize) + 1;
    m_Rows = static_cast<int>(h / m_CellSize) + 1;
    m_CellStart.assign(static_cast<size_t>(m_Columns) * m_Rows + 1, 0);
    const auto span = [&](const AxisBox& b, int& cx0, int& cx1, int& cy0, int& cy1) {
        const float inv = 1.0f / m_CellSize;
        cx0 = std::clamp(static_cast<int>((Lo(b, 0) - m_OriginX) * inv), 0, m_Columns - 1);
        cx1 = std::clamp(static_cast<int>((Hi(b, 0) - m_OriginX) * inv), 0, m_Columns - 1);
        cy0 = std::clamp(static_cast<int>((Lo(b, 1) - m_OriginY) * inv), 0, m_Rows - 1);
        cy1 = std::clamp(static_cast<int>((Hi(b, 1) - m_OriginY) * inv), 0, m_Rows - 1);
    };
    for (const AxisBox& b : boxes) {
        int cx0, cx1, cy0, cy1;
        span(b, cx0, cx1, cy0, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) ++m_CellStart[static_cast<size_t>(y) * m_Columns + x + 1];
    }
    for (size_t c = 1; c < m_CellStart.size(); ++c) m_CellStart[c] += m_CellStart[c - 1];
    m_CellBoxes.resize(m_CellStart.back());
    m_Fill.assign(m_CellStart.begin(), m_CellStart.end() - 1);
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        int cx0, cx1, cy0, cy1;
        span(boxes[i], cx0, cx1, cy0, cy1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                m_CellBoxes[m_Fill[static_cast<size_t>(y) * m_Columns + x]++] = i;
    }
}

template <class Visit>
void SideFaceTrimmer::ForEachIn(int ax, float a0, float a1, float v0, float v1, Visit&& visit) {
    const float x0 = ax == 0 ? a0 : v0, x1 = ax == 0 ? a1 : v1;
    const float y0 = ax == 0 ? v0 : a0, y1 = ax == 0 ? v1 : a1;
    const float inv = 1.0f / m_CellSize;
    const int cx0 = std::max(static_cast<int>(std::floor((x0 - m_OriginX) * inv)), 0);
    const int cx1 = std::min(static_cast<int>(std::floor((x1 - m_OriginX) * inv)), m_Columns - 1);
    const int cy0 = std::max(static_cast<int>(std::floor((y0 - m_OriginY) * inv)), 0);
    const int cy1 = std::min(static_cast<int>(std::floor((y1 - m_OriginY) * inv)), m_Rows - 1);
    for (int y = cy0; y <= cy1; ++y) {
        for (int x = cx0; x <= cx1; ++x) {
            const size_t c = static_cast<size_t>(y) * m_Columns + x;
            for (uint32_t k = m_CellStart[c]; k < m_CellStart[c + 1]; ++k) {
                const uint32_t j = m_CellBoxes[k];
                if (m_Stamp[j] == m_StampValue) continue;
                m_Stamp[j] = m_StampValue;
                visit(j);
            }
        }
    }
}

void SideFaceTrimmer::Trim(const std::vector<AxisBox>& boxes, Vec3 camera, std::vector<SideRect>& out) {
    if (boxes.empty()) return;
    BuildGrid(boxes);
    m_Stamp.assign(boxes.size(), 0);
    m_StampValue = 0;

    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const AxisBox& A = boxes[i];
        const float az0 = Lo(A, 2), az1 = Hi(A, 2);
        // Which end of the face is far from the camera; a camera level with the box sees no clear far end.
        const bool cameraInFront = camera.z < az0;
        const bool cameraBehind = camera.z > az1;
        for (int ax = 0; ax < 2; ++ax) {
            const int v = 1 - ax;
            const float ca = Axis(camera, ax);
            const float cv = Axis(camera, v);
            const float s = ca > Axis(A.centre, ax) ? 1.0f : -1.0f;
            const float a = Axis(A.centre, ax) + s * Axis(A.half, ax);
            if ((ca - a) * s <= 0.0f) continue;  // seen edge-on or from inside the slab: not facing
            const uint8_t face = static_cast<uint8_t>(ax * 2 + (s > 0.0f ? 1 : 0));
            const float av0 = Lo(A, v), av1 = Hi(A, v);

            // The best neighbour: the largest rectangle of this face hidden behind it, reaching the far end.
            float bestArea = 0.0f, hv0 = 0.0f, hv1 = 0.0f, hz0 = 0.0f, hz1 = 0.0f;
            uint32_t best = 0;
            if (cameraInFront || cameraBehind) {
                ++m_StampValue;
                const float g0 = std::min(a, a + s * maxGap), g1 = std::max(a, a + s * maxGap);
                m_Stamp[i] = m_StampValue;
                ForEachIn(ax, g0, g1, av0, av1, [&](uint32_t j) {
                    const AxisBox& B = boxes[j];
                    // B's side towards the face, between the face and the camera.
                    const float b = Axis(B.centre, ax) - s * Axis(B.half, ax);
                    const float gap = (b - a) * s;
                    if (gap < -1e-4f || gap > maxGap || (ca - b) * s <= 1e-4f) return;
                    if (SqrDistance(B, camera) < minDistance * minDistance) return;
                    // The line from the camera to a point P of the face crosses B's side plane at
                    // camera + (P - camera) k, the same k for the whole face, so the points hidden
                    // behind B are B's side rectangle scaled away from the camera by 1 / k.
                    const float k = (b - ca) / (a - ca);
                    if (!(k > 0.0f && k <= 1.0f + 1e-5f)) return;
                    const float bv0 = Lo(B, v), bv1 = Hi(B, v);
                    const float bz0 = Lo(B, 2), bz1 = Hi(B, 2);
                    // Shrunk by the margin on the edges inside the face, where the visible part goes on.
                    const float rv0 = cv + (bv0 - cv) / k, rv1 = cv + (bv1 - cv) / k;
                    const float rz0 = camera.z + (bz0 - camera.z) / k;
                    const float rz1 = camera.z + (bz1 - camera.z) / k;
                    const float v0 = rv0 <= av0 ? av0 : rv0 + margin;
                    const float v1 = rv1 >= av1 ? av1 : rv1 - margin;
                    float z0, z1;
                    if (cameraInFront) {
                        if (rz1 < az1) return;  // the far end must be hidden
                        z0 = rz0 <= az0 ? az0 : rz0 + margin;
                        z1 = az1;
                    } else {
                        if (rz0 > az0) return;
                        z0 = az0;
                        z1 = rz1 >= az1 ? az1 : rz1 - margin;
                    }
                    const float area = std::max(v1 - v0, 0.0f) * std::max(z1 - z0, 0.0f);
                    if (area > bestArea) {
                        bestArea = area;
                        best = j;
                        hv0 = v0;
                        hv1 = v1;
                        hz0 = z0;
                        hz1 = z1;
                    }
                });
            }

            const float cv0 = Axis(A.centre, v), sv = 2.0f * Axis(A.half, v), sz = 2.0f * A.half.z;
            const auto unitZ = [&](float z) { return (z - A.centre.z) / sz; };
            const auto emitQuad = [&](float v0, float v1, float za0, float za1, float zb0, float zb1) {
                out.push_back({i, face, (v0 - cv0) / sv, (v1 - cv0) / sv, unitZ(za0), unitZ(za1), unitZ(zb0),
                               unitZ(zb1)});
            };
            const auto emit = [&](float v0, float v1, float z0, float z1) {
                if (v1 <= v0 || z1 <= z0) return;
                emitQuad(v0, v1, z0, z1, z0, z1);
            };
            if (bestArea <= 0.0f) {
                emit(av0, av1, az0, az1);
                continue;
            }
            // What stays: the near part across the whole face, and the bands beside the hidden rectangle. A
            // band is seen past the edge of B, so only its part nearest to the camera can show: farther back
            // the box beside B hides it. Its length is found by halving, testing the corners of the hidden
            // remainder (what a box hides of a plane behind it is convex, so the corners decide).
            const float zn = cameraInFront ? hz0 : hz1;  // the hidden rectangle's near edge
            const float zf = cameraInFront ? az1 : az0;  // the face's far end
            const auto planePoint = [&](float pv, float pz) {
                Vec3 p;
                (ax == 0 ? p.x : p.y) = a;
                (ax == 0 ? p.y : p.x) = pv;
                p.z = pz;
                return p;
            };
            const AxisBox& B = boxes[best];
            const auto bandEnd = [&](float v0, float v1, float edge) {
                // Candidates: the boxes beside B's edge at `edge` (on the band's side).
                float end = zf;
                ++m_StampValue;
                m_Stamp[i] = m_Stamp[best] = m_StampValue;
                const float b0 = Lo(B, ax), b1 = Hi(B, ax);
                const float e0 = std::min(edge, edge + (edge < Axis(B.centre, v) ? -maxGap : maxGap));
                const float e1 = std::max(edge, edge + (edge < Axis(B.centre, v) ? -maxGap : maxGap));
                ForEachIn(ax, b0, b1, e0, e1, [&](uint32_t j) {
                    const AxisBox& X = boxes[j];
                    // Beside B across the edge, overlapping B's slab.
                    const float xv0 = Lo(X, v), xv1 = Hi(X, v);
                    if (edge < Axis(B.centre, v) ? (xv1 > edge + 1e-4f || xv1 < edge - maxGap)
                                                 : (xv0 < edge - 1e-4f || xv0 > edge + maxGap))
                        return;
                    if (Hi(X, ax) < b0 || Lo(X, ax) > b1) return;
                    if (SqrDistance(X, camera) < minDistance * minDistance) return;
                    const auto hiddenFrom = [&](float z) {
                        return SegmentCrosses(X, camera, planePoint(v0, z)) &&
                               SegmentCrosses(X, camera, planePoint(v1, z));
                    };
                    if (!hiddenFrom(zf)) return;
                    // The smallest fraction t of the band (from its near edge) past which X hides it.
                    float lo = 0.0f, hi = 1.0f;
                    if (!hiddenFrom(zn)) {
                        for (int step = 0; step < 7; ++step) {
                            const float mid = 0.5f * (lo + hi);
                            (hiddenFrom(zn + (zf - zn) * mid) ? hi : lo) = mid;
                        }
                    } else {
                        hi = 0.0f;
                    }
                    const float z = zn + (zf - zn) * hi;
                    end = cameraInFront ? std::min(end, z) : std::max(end, z);
                });
                // Keep a margin past the found end, towards the far end.
                return cameraInFront ? std::min(end + margin, zf) : std::max(end - margin, zf);
            };
            const bool low = hv0 > av0, high = hv1 < av1;
            const float lowEnd = low ? bandEnd(av0, hv0, Lo(B, v)) : zn;
            const float highEnd = high ? bandEnd(hv1, av1, Hi(B, v)) : zn;
            // One band: a single quad whose far edge runs from the hidden rectangle's near edge on the other
            // side to past the band's end, steep enough to pass the band's inner corner. What it covers
            // beyond the band is hidden anyway.
            if (low != high) {
                const float end = low ? lowEnd : highEnd;
                const float inner = low ? hv0 : hv1;
                const float reach = (av1 - av0) / (low ? av1 - inner : inner - av0);
                const float slanted = zn + (end - zn) * reach;
                if (cameraInFront ? slanted <= zf : slanted >= zf) {
                    const float nearEnd = cameraInFront ? az0 : az1;
                    const float bandSide0 = cameraInFront ? nearEnd : slanted,
                                bandSide1 = cameraInFront ? slanted : nearEnd;
                    const float otherSide0 = cameraInFront ? nearEnd : zn,
                                otherSide1 = cameraInFront ? zn : nearEnd;
                    if (low)
                        emitQuad(av0, av1, bandSide0, bandSide1, otherSide0, otherSide1);
                    else
                        emitQuad(av0, av1, otherSide0, otherSide1, bandSide0, bandSide1);
                    continue;
                }
            }
            if (cameraInFront) {
                emit(av0, av1, az0, hz0);
                if (low) emit(av0, hv0, hz0, lowEnd);
                if (high) emit(hv1, av1, hz0, highEnd);
            } else {
                emit(av0, av1, hz1, az1);
                if (low) emit(av0, hv0, lowEnd, hz1);
                if (high) emit(hv1, av1, highEnd, hz1);
            }
        }
    }
}

}  // namespace velmar
