#pragma once
// A small scene for physics tests: an engine, its physics world, and helpers that place colliders.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene.hpp"

namespace velmar::testing {

// Results are exact to this (float arithmetic on unit-sized scenes).
inline constexpr float kGeomTolerance = 1e-4f;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { Log::Clear(); }

    PhysicsWorld& World() { return engine.Physics(); }
    Scene& GetScene() { return engine.GetActiveScene(); }

    SceneObject& Object(const std::string& name, Vec3 position, Quat rotation = Quat::Identity()) {
        SceneObject* o = GetScene().CreateObject(name);
        o->SetPose(position, rotation);
        return *o;
    }
    Collider& Box(const std::string& name, Vec3 position, Vec3 size, Quat rotation = Quat::Identity()) {
        ColliderDesc d;
        d.shape = ColliderShape::Box;
        d.size = size;
        return AddCollider(Object(name, position, rotation), d);
    }
    Collider& Sphere(const std::string& name, Vec3 position, float radius) {
        ColliderDesc d;
        d.shape = ColliderShape::Sphere;
        d.radius = radius;
        return AddCollider(Object(name, position), d);
    }
    // A capsule along y: `height` end to end.
    Collider& Capsule(const std::string& name, Vec3 position, float radius, float height) {
        ColliderDesc d;
        d.shape = ColliderShape::Capsule;
        d.radius = radius;
        d.height = height;
        return AddCollider(Object(name, position), d);
    }
    // The axis-aligned cube [-h, h]^3 as a closed triangle mesh (outward winding) or as a hull.
    static ColliderDesc CubeMesh(float h) {
        ColliderDesc d;
        d.shape = ColliderShape::TriangleMesh;
        for (int i = 0; i < 8; ++i)
            d.points.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
        d.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return d;
    }
    static ColliderDesc CubeHull(float h) {
        ColliderDesc d = CubeMesh(h);
        d.shape = ColliderShape::ConvexHull;
        d.triangles.clear();
        return d;
    }

    Engine engine;
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

}  // namespace velmar::testing
