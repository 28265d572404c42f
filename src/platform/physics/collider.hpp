#pragma once
// A collider: one shape on a scene object, placed by the object's world pose (parents and scale included).
// It takes part in queries, reports and the simulation while it is enabled on an active object. Without a
// Rigidbody on its object it is static level geometry; with one it moves with the body.
//
// Scene files declare colliders under an object's "colliders": [{"shape": "box", "size": [2, 1, 1]}, ...]
// with the fields below; "body": "kinematic" or "dynamic" (and "mass") gives the object a Rigidbody too.
// Code does the same with AddCollider(object, ColliderDesc{...}).
#include <span>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class Rigidbody;
class SceneObject;
struct ColliderEntry;

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
std::span<const std::string_view> EnumNames(ColliderShape);  // "box", "sphere", "capsule", "convex", "mesh"

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };
std::span<const std::string_view> EnumNames(BodyType);  // "static", "kinematic", "dynamic"

// Everything a scene file or code says about one collider. Sizes are in the object's local units (the
// object's scale applies on top); `center` is the shape's offset in the object's local frame.
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center;
    Vec3 size = Vec3::One();     // box: full edge lengths
    float radius = 0.5f;         // sphere, capsule
    float height = 2.0f;         // capsule: end to end, caps included
    int direction = 1;           // capsule axis in the local frame: 0 x, 1 y, 2 z
    std::vector<Vec3> points;    // convex hull points, or mesh vertices
    std::vector<int> triangles;  // mesh: three vertex indices per triangle
    bool isTrigger = false;
    bool enabled = true;
    // Only when the object has no Rigidbody yet: static adds none; kinematic or dynamic add one.
    BodyType body = BodyType::Static;
    float mass = 1.0f;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    ColliderShape GetShape() const { return m_Desc.shape; }
    const ColliderDesc& GetDesc() const { return m_Desc; }
    // Changes the shape at once (queries see it immediately); body and enabled entries are ignored here.
    void SetDesc(const ColliderDesc& desc);
    void SetCenter(Vec3 center);
    void SetSize(Vec3 size);
    void SetRadius(float radius);
    void SetHeight(float height);
    bool IsTrigger() const { return m_Desc.isTrigger; }
    void SetTrigger(bool trigger);
    int GetLayer() const;
    // The Rigidbody on this collider's object or its nearest parent with one, or null for static geometry.
    Rigidbody* GetAttachedRigidbody() const;

    // World-space capsule of a capsule collider (hemisphere centres, radius), for tests and tools.
    void GetWorldCapsule(Vec3& point0, Vec3& point1, float& radius) const;

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformChanged() override;

    // The physics world's record of this collider while it is in the world.
    ColliderEntry* m_Entry = nullptr;

private:
    friend Collider& AddCollider(SceneObject& object, const ColliderDesc& desc);
    void ShapeChanged();
    // The Rigidbody that desc.body asks for, when the object has none.
    void AddAskedBody();

    ColliderDesc m_Desc;
};

// Adds a collider described by `desc` (and a Rigidbody when desc.body asks for one and none exists).
Collider& AddCollider(SceneObject& object, const ColliderDesc& desc);

}  // namespace velmar
