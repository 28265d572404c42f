// Contacts at an internal edge (a box edge where a flush neighbour continues its top, a mesh edge shared by
// two coplanar triangles) report the face's normal, as one long box or one triangle would; real edges keep
// the normal that leans over them.
#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

constexpr float kProbeRadius = 0.25f;

class InternalEdges : public PhysicsTest {
protected:
    // A sphere dropped beside x = 0, where the left floor piece ends: its hit on that piece, or null.
    std::optional<CastHit> DropHitOn(const Collider& piece, float x = 0.1f) {
        for (const CastHit& h : World().SphereCastAll({x, 2.0f, 0.0f}, kProbeRadius, -Vec3::Up(), 4.0f)) {
            if (h.collider.Get() == &piece) return h;
        }
        return std::nullopt;
    }
    ColliderDesc Quads(std::vector<Vec3> points) {
        ColliderDesc d;
        d.shape = ColliderShape::TriangleMesh;
        d.points = std::move(points);
        d.triangles = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
        return d;
    }
};

TEST_F(InternalEdges, BoxEdgesTakeTheFaceNormalOnlyWhereAFlushNeighbourContinuesTheFace) {
    // clang-format off
    struct Row { const char* what; float neighbourTop; bool flat; };
    const Row rows[] = {
        {"flush neighbour", 0.0f, true},
        {"neighbour a step lower", -0.01f, false},
        {"neighbour a step higher", 0.01f, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine.ResetToEmptyScene("edges");
        Collider& left = Box("left", {-0.5f, -0.5f, 0.0f}, {1.0f, 1.0f, 4.0f});
        Box("right", {0.5f, row.neighbourTop - 0.5f, 0.0f}, {1.0f, 1.0f, 4.0f});
        const std::optional<CastHit> hit = DropHitOn(left);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->point.x, 0.0f, kGeomTolerance);  // on the left piece's edge
        if (row.flat) {
            EXPECT_EQ(hit->normal, Vec3::Up());
        } else {
            EXPECT_LT(hit->normal.y, 0.99f);
            EXPECT_GT(hit->normal.x, 0.1f);
        }
    }
    // Alone, the edge is a real one.
    engine.ResetToEmptyScene("alone");
    Collider& alone = Box("alone", {-0.5f, -0.5f, 0.0f}, {1.0f, 1.0f, 4.0f});
    ASSERT_TRUE(DropHitOn(alone).has_value());
    EXPECT_GT(DropHitOn(alone)->normal.x, 0.1f);
}

TEST_F(InternalEdges, MeshEdgesTakeTheFaceNormalWhereTheirTrianglesAreCoplanar) {
    // Two quads meeting at x = 0: flat, then folded down by 30 degrees past the fold.
    const float dx = std::cos(30.0f * kDegToRad), dy = -std::sin(30.0f * kDegToRad);
    // clang-format off
    struct Row { const char* what; float farX, farY; bool flat; };
    const Row rows[] = {
        {"coplanar", 1.0f, 0.0f, true},
        {"folded", dx, dy, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine.ResetToEmptyScene("mesh");
        Collider& mesh = AddCollider(*GetScene().CreateObject("mesh"), Quads({{-1.0f, 0.0f, -2.0f},
                                                                              {-1.0f, 0.0f, 2.0f},
                                                                              {0.0f, 0.0f, -2.0f},
                                                                              {0.0f, 0.0f, 2.0f},
                                                                              {row.farX, row.farY, -2.0f},
                                                                              {row.farX, row.farY, 2.0f}}));
        // Inside a triangle the normal is the face's exactly, whatever GJK's rounding.
        const std::optional<CastHit> inside = DropHitOn(mesh, -0.5f);
        ASSERT_TRUE(inside.has_value());
        EXPECT_EQ(inside->normal, Vec3::Up());
        // Over the edge at x = 0 (the sphere's lowest point just past it).
        const std::optional<CastHit> edge = DropHitOn(mesh, 0.05f);
        ASSERT_TRUE(edge.has_value());
        if (row.flat) {
            EXPECT_EQ(edge->normal, Vec3::Up());
        } else {
            EXPECT_NEAR(edge->point.x, 0.0f, 1e-3f);
            EXPECT_GT(edge->normal.x, 0.01f);
            EXPECT_LT(edge->normal.y, 0.9999f);
        }
    }
}

}  // namespace
}  // namespace velmar::testing
