/*
 * Checks the side face trimmer against a slow ray test that shares no code with it. Random scenes
 * go through Trim, points are sampled on the faces turned to the camera, and a point that no
 * returned piece covers must be hidden by another box. Errors thus count in one direction: drawing
 * too much is allowed, leaving out something visible is not. A lower bound on dropped points keeps
 * a trimmer that removes nothing from passing, and a few fixed layouts pin down exact results.
 */
#include "platform/render/side_face_trim.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace velmar {
namespace {

float Ax(Vec3 v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// Brute force: the segment from the camera to p runs through the inside of some box other than `self`.
bool HiddenByAnother(const std::vector<AxisBox>& boxes, uint32_t self, Vec3 camera, Vec3 p) {
    for (uint32_t j = 0; j < boxes.size(); ++j) {
        if (j == self) continue;
        float t0 = 0.0f, t1 = 1.0f;
        bool miss = false;
        for (int a = 0; a < 3 && !miss; ++a) {
            const float o = Ax(camera, a), d = Ax(p, a) - o;
            const float lo = Ax(boxes[j].centre, a) - Ax(boxes[j].half, a);
            const float hi = Ax(boxes[j].centre, a) + Ax(boxes[j].half, a);
            // The segment runs parallel to this pair of planes, so dividing by d would blow up. It
            // either stays strictly between them or misses; sliding along a face counts as a miss.
            if (std::fabs(d) < 1e-9f) {
                miss = o <= lo || o >= hi;
                continue;
            }
            // With the camera at x = 0, p at x = 10 and a box from 4 to 6, the stretch is t 0.4 to
            // 0.6. Going the other way the two come out reversed, hence the swap.
            float e0 = (lo - o) / d, e1 = (hi - o) / d;
            if (e0 > e1) std::swap(e0, e1);
            t0 = std::max(t0, e0);
            t1 = std::min(t1, e1);
        }
        // The overlap must have real length, so brushing an edge does not hide p. It must also
        // begin before p itself, so a box that starts at p hides nothing.
        if (!miss && t1 - t0 > 1e-7f && t0 < 1.0f - 1e-6f) return true;
    }
    return false;
}

// A piece is a trapezoid in face coordinates from -0.5 to 0.5: z runs from za0 to za1 at u0 and
// from zb0 to zb1 at u1, with straight edges between. If za1 = 0.5 at u0 = -0.5 and zb1 = 0.1 at
// u1 = 0.5, the upper limit at u = 0 is 0.3. The floor of 1e-9 avoids dividing by zero for a piece
// without width.
bool Covered(const std::vector<SideRect>& pieces, uint32_t box, int face, float u, float z) {
    for (const SideRect& p : pieces) {
        if (p.box != box || p.face != face || u < p.u0 || u > p.u1) continue;
        const float f = (u - p.u0) / std::max(p.u1 - p.u0, 1e-9f);
        const float z0 = p.za0 + (p.zb0 - p.za0) * f, z1 = p.za1 + (p.zb1 - p.za1) * f;
        if (z >= z0 && z <= z1) return true;
    }
    return false;
}

std::vector<SideRect> PiecesOf(const std::vector<SideRect>& all, uint32_t box, int face) {
    std::vector<SideRect> out;
    for (const SideRect& p : all)
        if (p.box == box && p.face == face) out.push_back(p);
    return out;
}

// Every point of a camera-facing side face that no piece covers must be hidden behind another box, in
// random level-like rows, grids with gaps and loose boxes of any size, seen from anywhere in front.
TEST(SideFaceTrim, LeavesOutOnlyWhatAnotherBoxHides) {
    // The fixed seed makes a failing scene come back on the next run, so the scene number in the
    // message is useful.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    int dropped = 0;
    for (int scene = 0; scene < 240; ++scene) {
        std::vector<AxisBox> boxes;
        const int kind = scene % 3;
        for (int i = 0; i < 25; ++i) {
            float x, y, w, h, d = 4.0f, z = 0.0f;
            if (kind == 0) {  // rows of a level: whole cells, stacked and touching
                x = std::floor(U(rng) * 20);
                y = std::floor(U(rng) * 6);
                w = 1 + std::floor(U(rng) * 6);
                h = 1;
            } else if (kind == 1) {  // a grid with gaps
                x = (i % 5) * 1.0f;
                y = (i / 5) * 1.0f;
                w = h = 0.9f;
            } else {  // anything
                x = U(rng) * 10;
                y = U(rng) * 5;
                w = 0.3f + U(rng) * 3;
                h = 0.3f + U(rng) * 3;
                d = 0.5f + U(rng) * 4;
                z = (U(rng) - 0.5f) * 2;
            }
            boxes.push_back({{x + w / 2, y + h / 2, z}, {w / 2, h / 2, d / 2}});
        }
        // In every seventh scene the camera looks from positive z, so both viewing directions are
        // covered. At 10 or more units away it stays clear of the boxes, which reach at most 3.25
        // from z = 0.
        const Vec3 camera{U(rng) * 24 - 2, U(rng) * 12 - 3,
                          scene % 7 == 0 ? 10 + U(rng) * 20 : -10 - U(rng) * 30};
        SideFaceTrimmer trimmer;
        std::vector<SideRect> pieces;
        trimmer.Trim(boxes, camera, pieces);
        // Coordinates are fractions of the box's size; a value beyond half would draw outside the
        // face.
        for (const SideRect& p : pieces) {
            ASSERT_LT(p.box, boxes.size());
            for (float v : {p.u0, p.u1, p.za0, p.za1, p.zb0, p.zb1}) {
                EXPECT_GE(v, -0.5f - 1e-5f);
                EXPECT_LE(v, 0.5f + 1e-5f);
            }
        }
        for (uint32_t i = 0; i < boxes.size(); ++i) {
            const AxisBox& A = boxes[i];
            for (int face = 0; face < 4; ++face) {
                // Faces 0 to 3 are -x, +x, -y and +y: ax is the axis the face looks along, v the
                // one that u runs along, s the side and a the plane's position.
                const int ax = face / 2, v = 1 - ax;
                const float s = face % 2 ? 1.0f : -1.0f;
                const float a = Ax(A.centre, ax) + s * Ax(A.half, ax);
                // The camera is behind the face's plane or exactly in it. For a left face at x =
                // 2.5 and a camera at x = 0, (0 - 2.5) * -1 = 2.5, so that face is turned to the
                // camera.
                if ((Ax(camera, ax) - a) * s <= 0.0f) {
                    EXPECT_TRUE(PiecesOf(pieces, i, face).empty()) << "a face turned away got a piece";
                    continue;
                }
                for (int k = 0; k < 60; ++k) {
                    // Inside the face, away from its edges (where boxes touch, either face may win a pixel).
                    const float u = (U(rng) - 0.5f) * 0.96f, z = (U(rng) - 0.5f) * 0.96f;
                    if (Covered(pieces, i, face, u, z)) continue;
                    ++dropped;
                    Vec3 p;
                    // Face coordinates span one unit, so u is multiplied by the full size, twice
                    // the half extent, to get back to world space.
                    const float pv = Ax(A.centre, v) + u * 2 * Ax(A.half, v),
                                pz = A.centre.z + z * 2 * A.half.z;
                    p = ax == 0 ? Vec3{a, pv, pz} : Vec3{pv, a, pz};
                    ASSERT_TRUE(HiddenByAnother(boxes, i, camera, p))
                        << "scene " << scene << " box " << i << " face " << face
                        << " left out a visible point";
                }
            }
        }
    }
    // At most two of a box's four faces can look at the camera, so up to 720,000 points are tried.
    EXPECT_GT(dropped, 10000) << "the trimmer should leave out most of these hidden faces";
}

TEST(SideFaceTrim, Cases) {
    const Vec3 camera{0, 0, -40};
    struct Case {
        const char* name;
        std::vector<AxisBox> boxes;
        int face;    // of box 0
        bool whole;  // the face stays whole (one piece covering it)
        bool none;   // no piece at all
    };
    const Vec3 h{0.5f, 0.5f, 2.0f};
    // Face 0 is the left side of box 0. In the touching case both boxes meet at x = 2.5 with equal
    // height and depth. In the gap case the face is at x = 0.1 and the neighbour ends at 0.05;
    // sight lines from x = 0 pass 0.05 about halfway, near z = -20, well before the neighbour
    // begins at z = -2. In the last case the neighbour does cover part of the face, but one so
    // close to the camera is not used for trimming.
    const std::vector<Case> cases = {
        {"no neighbour", {{{3, 0, 0}, h}}, 0, true, false},
        {"touching neighbour of the same size hides the face",
         {{{3, 0, 0}, h}, {{2, 0, 0}, h}},
         0,
         false,
         true},
        {"neighbour behind the face hides nothing", {{{3, 0, 0}, h}, {{2, 0, 4}, h}}, 0, true, false},
        {"looking straight into the gap",
         {{{0.6f, 0, 0}, h}, {{-0.45f, 0, 0}, {0.5f, 0.5f, 2}}},
         0,
         true,
         false},
        {"neighbour nearer the camera than the near limit",
         {{{1.1f, 0, -39.2f}, {0.5f, 0.5f, 0.3f}}, {{0.05f, 0, -39.2f}, {0.5f, 0.5f, 0.3f}}},
         0,
         true,
         false},
    };
    for (const Case& c : cases) {
        SideFaceTrimmer trimmer;
        std::vector<SideRect> pieces;
        trimmer.Trim(c.boxes, camera, pieces);
        const auto mine = PiecesOf(pieces, 0, c.face);
        if (c.none) {
            EXPECT_TRUE(mine.empty()) << c.name;
        } else if (c.whole) {
            // Whole means a single piece; the same area split in two would fail here.
            ASSERT_EQ(mine.size(), 1u) << c.name;
            EXPECT_NEAR(mine[0].u0, -0.5f, 1e-4f) << c.name;
            EXPECT_NEAR(mine[0].u1, 0.5f, 1e-4f) << c.name;
            EXPECT_NEAR(mine[0].za0, -0.5f, 1e-4f) << c.name;
            EXPECT_NEAR(mine[0].za1, 0.5f, 1e-4f) << c.name;
            EXPECT_NEAR(mine[0].zb1, 0.5f, 1e-4f) << c.name;
        }
    }
}

}  // namespace
}  // namespace velmar
