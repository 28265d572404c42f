// Query semantics against hand-computed geometry.
#include <cmath>

#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

// Marks a case whose contact point is not unique.
const Vec3 kAnyPoint(NAN, NAN, NAN);

// Names the shape that Place builds for a case. The shapes are centred on the origin, so the
// expected numbers can be worked out by hand.
enum class Target { Box, Sphere, Capsule, Slope, Mesh, Hull };
enum class Cast { Ray, Sphere, Capsule };

// One row of the table: what to hit, how to cast and what to expect. When hit is false, the
// distance, point and normal are not read.
struct CastCase {
    const char* name;
    Target target;
    Cast cast;
    // Rays and spheres start at p0 and ignore p1. A capsule uses both.
    Vec3 p0, p1;  // origin, or the capsule's hemisphere centres
    float radius;
    Vec3 dir;
    bool hit;
    float distance;
    // An x of NaN, as in kAnyPoint, turns the point check off for the row.
    Vec3 point;
    Vec3 normal;
};

class PhysicsCastTable : public PhysicsTest {
protected:
    void Place(Target t) {
        switch (t) {
            case Target::Box:
                // The size is the full extent, so the faces lie at -1 and 1.
                Box("box", Vec3(), Vec3(2, 2, 2));
                break;
            case Target::Sphere:
                // For the sphere cast 0.5 off centre, the radii add up to 1.5. The centres then
                // stand sqrt(2.25 - 0.25) = sqrt(2) apart in height at contact, so the cast
                // travels 5 - sqrt(2), and the normal is (0.5, sqrt(2)) / 1.5.
                Sphere("sphere", Vec3(), 1.0f);
                break;
            case Target::Capsule: {
                // Along z, radius 0.25, hemisphere centres at z = ±1.
                ColliderDesc d;
                d.shape = ColliderShape::Capsule;
                d.radius = 0.25f;
                // The height counts the caps: 2.5 less two radii of 0.25 leaves 2 between the
                // centres, and the tips are at z = -1.25 and 1.25.
                d.height = 2.5f;
                d.direction = 2;
                AddCollider(Object("capsule", Vec3()), d);
                break;
            }
            case Target::Slope:
                // Straight above the origin the top face is at 0.5 / cos 30 = 0.57735, where the
                // ray stops. A sphere of radius 0.5 has its centre on the plane one unit out, at 1
                // / cos 30 = 1.1547, and touches at that centre less half the normal.
                Box("slope", Vec3(), Vec3(10, 1, 10), Quat::AngleAxis(30.0f, Vec3::Forward()));
                break;
            case Target::Mesh: {
                ColliderDesc d;
                d.shape = ColliderShape::TriangleMesh;
                // A flat 4 by 4 square in the plane y = 0. The sphere that meets its edge at x = 2
                // flies 0.3 above it, so it stops sqrt(0.25 - 0.09) = 0.4 before the edge, at x =
                // 2.4. From x = 3 that is a distance of 0.6, with the normal (0.4, 0.3) / 0.5.
                d.points = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
                // Both triangles wind the same way, yet the table expects hits from above and from
                // below. A mesh is therefore solid from both sides, and the normal faces the side
                // the cast comes from.
                d.triangles = {0, 1, 2, 0, 2, 3};
                AddCollider(Object("mesh", Vec3()), d);
                break;
            }
            case Target::Hull:
                // The cube has the same extents as the box target but goes through the convex hull
                // shape, so the expected numbers are those of a box with faces at -1 and 1.
                AddCollider(Object("hull", Vec3()), CubeHull(1.0f));
                break;
        }
    }
};

TEST_F(PhysicsCastTable, CastsAgainstHandComputedGeometry) {
    const float s2 = std::sqrt(2.0f);
    // The direction leads from (2, 2) straight to the box edge at (1, 1), which is sqrt(2) away. A
    // sphere of radius 0.5 stops that much earlier, and its normal points back along the path.
    const Vec3 diag = Vec3(-1, -1, 0).Normalized();
    // Slope: top face normal (-sin 30, cos 30, 0), plane n·x = 0.5.
    const Vec3 slopeN(-0.5f, 0.8660254f, 0.0f);
    // In the near misses and grazes a small offset decides. With offsets of 0.3 in y and z, the
    // sphere stops sqrt(0.25 - 0.18) = 0.26458 before the corner; with 0.36 the line passes 0.509
    // away, more than the radius, and misses. At 0.499 above the top face, the sphere catches the
    // edge sqrt(0.25 - 0.249001) = 0.0316 early.
    const CastCase cases[] = {
        {"ray onto box top",
         Target::Box,
         Cast::Ray,
         {0, 5, 0},
         {},
         0,
         {0, -1, 0},
         true,
         4.0f,
         {0, 1, 0},
         {0, 1, 0}},
        {"ray from the side",
         Target::Box,
         Cast::Ray,
         {5, 0.3f, -0.2f},
         {},
         0,
         {-1, 0, 0},
         true,
         4.0f,
         {1, 0.3f, -0.2f},
         {1, 0, 0}},
        {"ray misses box", Target::Box, Cast::Ray, {5, 1.001f, 0}, {}, 0, {-1, 0, 0}, false, 0, {}, {}},
        {"sphere onto box top",
         Target::Box,
         Cast::Sphere,
         {0, 5, 0},
         {},
         0.5f,
         {0, -1, 0},
         true,
         3.5f,
         {0, 1, 0},
         {0, 1, 0}},
        {"sphere onto box edge",
         Target::Box,
         Cast::Sphere,
         {2, 2, 0},
         {},
         0.5f,
         diag,
         true,
         s2 - 0.5f,
         {1, 1, 0},
         Vec3(1, 1, 0).Normalized()},
        // The line passes 0.42426 from the edge y = z = 1: the sphere meets the corner (-1, 1, 1) first.
        {"sphere grazes box corner",
         Target::Box,
         Cast::Sphere,
         {-5, 1.3f, 1.3f},
         {},
         0.5f,
         {1, 0, 0},
         true,
         4.0f - 0.2645751f,
         {-1, 1, 1},
         {-0.5291503f, 0.6f, 0.6f}},
        {"sphere just misses box corner",
         Target::Box,
         Cast::Sphere,
         {-5, 1.36f, 1.36f},
         {},
         0.5f,
         {1, 0, 0},
         false,
         0,
         {},
         {}},
        {"sphere 0.001 above the top face",
         Target::Box,
         Cast::Sphere,
         {-5, 1.501f, 0},
         {},
         0.5f,
         {1, 0, 0},
         false,
         0,
         {},
         {}},
        {"sphere 0.001 into the top face catches its edge",
         Target::Box,
         Cast::Sphere,
         {-5, 1.499f, 0},
         {},
         0.5f,
         {1, 0, 0},
         true,
         4.0f - 0.0316070f,
         {-1, 1, 0},
         {-0.0632139f, 0.998f, 0}},
        {"capsule onto box top",
         Target::Box,
         Cast::Capsule,
         {0, 4, 0},
         {0, 5, 0},
         0.5f,
         {0, -1, 0},
         true,
         2.5f,
         {0, 1, 0},
         {0, 1, 0}},
        {"capsule 0.001 beside a face",
         Target::Box,
         Cast::Capsule,
         {-5, -0.5f, 1.501f},
         {-5, 0.5f, 1.501f},
         0.5f,
         {1, 0, 0},
         false,
         0,
         {},
         {}},
        // Only the capsule's side reaches the face: its ends hang past the box in z. The contact runs
        // along the whole face width, so only distance and normal are fixed.
        {"capsule lying across a box",
         Target::Box,
         Cast::Capsule,
         {0, 3, -3},
         {0, 3, 3},
         0.25f,
         {0, -1, 0},
         true,
         1.75f,
         kAnyPoint,
         {0, 1, 0}},
        {"ray onto sphere",
         Target::Sphere,
         Cast::Ray,
         {0, 5, 0},
         {},
         0,
         {0, -1, 0},
         true,
         4.0f,
         {0, 1, 0},
         {0, 1, 0}},
        {"sphere onto sphere off centre",
         Target::Sphere,
         Cast::Sphere,
         {0.5f, 5, 0},
         {},
         0.5f,
         {0, -1, 0},
         true,
         5.0f - std::sqrt(2.0f),
         {0.3333333f, 0.9428090f, 0},
         {0.3333333f, 0.9428090f, 0}},
        {"ray onto capsule side",
         Target::Capsule,
         Cast::Ray,
         {5, 0.1f, 0.5f},
         {},
         0,
         {-1, 0, 0},
         true,
         5.0f - std::sqrt(0.25f * 0.25f - 0.01f),
         {std::sqrt(0.25f * 0.25f - 0.01f), 0.1f, 0.5f},
         Vec3(std::sqrt(0.25f * 0.25f - 0.01f), 0.1f, 0).Normalized()},
        {"ray onto capsule cap",
         Target::Capsule,
         Cast::Ray,
         {0, 0, 5},
         {},
         0,
         {0, 0, -1},
         true,
         3.75f,
         {0, 0, 1.25f},
         {0, 0, 1}},
        {"crossing capsules",
         Target::Capsule,
         Cast::Capsule,
         {-1, 3, 0},
         {1, 3, 0},
         0.25f,
         {0, -1, 0},
         true,
         2.5f,
         {0, 0.25f, 0},
         {0, 1, 0}},
        {"ray onto slope",
         Target::Slope,
         Cast::Ray,
         {0, 5, 0},
         {},
         0,
         {0, -1, 0},
         true,
         5.0f - 0.5773503f,
         {0, 0.5773503f, 0},
         slopeN},
        {"sphere onto slope",
         Target::Slope,
         Cast::Sphere,
         {0, 5, 0},
         {},
         0.5f,
         {0, -1, 0},
         true,
         5.0f - 1.1547005f,
         {0.25f, 1.1547005f - 0.4330127f, 0},
         slopeN},
        {"ray onto mesh",
         Target::Mesh,
         Cast::Ray,
         {0.3f, 5, 0.2f},
         {},
         0,
         {0, -1, 0},
         true,
         5.0f,
         {0.3f, 0, 0.2f},
         {0, 1, 0}},
        {"ray onto mesh from below",
         Target::Mesh,
         Cast::Ray,
         {0.3f, -5, 0.2f},
         {},
         0,
         {0, 1, 0},
         true,
         5.0f,
         {0.3f, 0, 0.2f},
         {0, -1, 0}},
        {"sphere onto mesh",
         Target::Mesh,
         Cast::Sphere,
         {0.3f, 5, 0.2f},
         {},
         0.5f,
         {0, -1, 0},
         true,
         4.5f,
         {0.3f, 0, 0.2f},
         {0, 1, 0}},
        {"capsule onto mesh",
         Target::Mesh,
         Cast::Capsule,
         {0, 3, 0},
         {0, 4, 0},
         0.25f,
         {0, -1, 0},
         true,
         2.75f,
         {0, 0, 0},
         {0, 1, 0}},
        {"sphere onto mesh edge",
         Target::Mesh,
         Cast::Sphere,
         {3, 0.3f, 0},
         {},
         0.5f,
         {-1, 0, 0},
         true,
         0.6f,
         {2, 0, 0},
         {0.8f, 0.6f, 0}},
        {"ray onto hull",
         Target::Hull,
         Cast::Ray,
         {0.2f, 5, 0.1f},
         {},
         0,
         {0, -1, 0},
         true,
         4.0f,
         {0.2f, 1, 0.1f},
         {0, 1, 0}},
        {"sphere onto hull",
         Target::Hull,
         Cast::Sphere,
         {3, 0, 0},
         {},
         0.5f,
         {-1, 0, 0},
         true,
         1.5f,
         {1, 0, 0},
         {1, 0, 0}},
        {"capsule onto hull",
         Target::Hull,
         Cast::Capsule,
         {0.2f, 3, 0},
         {0.2f, 4, 0},
         0.5f,
         {0, -1, 0},
         true,
         1.5f,
         {0.2f, 1, 0},
         {0, 1, 0}},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the targets of earlier rows would stay at the origin and be hit too.
        // The world is asked for again after it, in each cast below.
        engine.ResetToEmptyScene();
        Place(c.target);
        // The casts return every hit, so the size check below also catches one shape being
        // reported twice.
        std::vector<CastHit> hits;
        switch (c.cast) {
            case Cast::Ray:
                hits = World().RaycastAll(c.p0, c.dir, 10.0f);
                break;
            case Cast::Sphere:
                hits = World().SphereCastAll(c.p0, c.radius, c.dir, 10.0f);
                break;
            case Cast::Capsule:
                hits = World().CapsuleCastAll(c.p0, c.p1, c.radius, c.dir, 10.0f);
                break;
        }
        // A wrong count ends the whole table, since the lines below read hits[0]. The checks after
        // it let the remaining rows run, and the trace names the row that failed.
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        if (!c.hit) continue;
        EXPECT_NEAR(hits[0].distance, c.distance, kGeomTolerance);
        // The NaN test has to come first, because a comparison with NaN fails whatever the result
        // is.
        if (!std::isnan(c.point.x)) ExpectNear(hits[0].point, c.point, kGeomTolerance, "point");
        ExpectNear(hits[0].normal, c.normal, kGeomTolerance, "normal");
        EXPECT_TRUE(hits[0].collider);
        // The object stored in the hit has to be the owner of the collider that was hit.
        EXPECT_EQ(hits[0].object.Get(), &hits[0].collider->GetSceneObject());
    }
}

}  // namespace
}  // namespace velmar::testing
