/*
 * Holds one collider's description and tells the physics world when it changes. The description
 * comes in through Reflect, AddCollider or the setters; enabling puts the collider into the world,
 * and disabling or destroying takes it out. While m_Entry is set, shape edits and transform
 * changes are reported to the world, which does the actual update. A description that asks for a
 * non-static body also gives its object a Rigidbody.
 */
#include "platform/physics/collider.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

// Names stand in enumerator order, so index 2 is "capsule" for Capsule. The array is static so
// that the returned span stays valid after the call.
std::span<const std::string_view> EnumNames(ColliderShape) {
    static constexpr std::array<std::string_view, 5> kNames = {"box", "sphere", "capsule", "convex", "mesh"};
    return kNames;
}

std::span<const std::string_view> EnumNames(BodyType) {
    static constexpr std::array<std::string_view, 3> kNames = {"static", "kinematic", "dynamic"};
    return kNames;
}

Collider::Collider() { SetWantsTransformChanged(true); }

Collider::~Collider() = default;

void Collider::Reflect(FieldVisitor& v) {
    v.Field("shape", m_Desc.shape);
    v.Field("center", m_Desc.center);
    v.Field("size", m_Desc.size);
    v.Field("radius", m_Desc.radius);
    v.Field("height", m_Desc.height);
    v.Field("direction", m_Desc.direction);
    v.Field("points", m_Desc.points);
    v.Field("triangles", m_Desc.triangles);
    v.Field("isTrigger", m_Desc.isTrigger);
    v.Field("body", m_Desc.body);
    v.Field("mass", m_Desc.mass);
}

void Collider::OnCreate() { AddAskedBody(); }

// OnCreate and AddCollider can both call this for one collider; the GetComponent test makes the
// second call do nothing. It looks at this object alone, so a body on a parent does not prevent a
// new one here.
void Collider::AddAskedBody() {
    SceneObject& object = GetSceneObject();
    if (m_Desc.body != BodyType::Static && !object.GetComponent<Rigidbody>()) {
        auto rb = std::make_unique<Rigidbody>();
        rb->isKinematic = m_Desc.body == BodyType::Kinematic;
        rb->mass = m_Desc.mass;
        object.AddComponent(std::move(rb));
    }
}

void Collider::OnEnable() { GetEngine().Physics().AddCollider(*this); }
void Collider::OnDisable() { GetEngine().Physics().RemoveCollider(*this); }
void Collider::OnDestroy() { GetEngine().Physics().RemoveCollider(*this); }
void Collider::OnTransformChanged() {
    if (m_Entry) GetEngine().Physics().MarkColliderDirty(*this);
}

void Collider::ShapeChanged() {
    if (!m_Entry) return;
    GetEngine().Physics().MarkShapeChanged(*this);
}

void Collider::SetDesc(const ColliderDesc& desc) {
    // The current body and mass are put back after the copy. The incoming enabled flag is stored,
    // but the component's own enabled state does not follow it.
    const BodyType body = m_Desc.body;
    const float mass = m_Desc.mass;
    m_Desc = desc;
    m_Desc.body = body;
    m_Desc.mass = mass;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
    if (m_Desc.center == center) return;  // set every step by some callers
    m_Desc.center = center;
    ShapeChanged();
}
void Collider::SetSize(Vec3 size) {
    if (m_Desc.size == size) return;  // set every step by some callers
    m_Desc.size = size;
    ShapeChanged();
}
void Collider::SetRadius(float radius) {
    if (m_Desc.radius == radius) return;  // set every step by some callers
    m_Desc.radius = radius;
    ShapeChanged();
}
void Collider::SetHeight(float height) {
    if (m_Desc.height == height) return;  // set every step by some callers
    m_Desc.height = height;
    ShapeChanged();
}
void Collider::SetTrigger(bool trigger) {
    if (m_Desc.isTrigger == trigger) return;  // set every step by some callers
    m_Desc.isTrigger = trigger;
    ShapeChanged();
}

int Collider::GetLayer() const { return GetSceneObject().GetLayer(); }

Rigidbody* Collider::GetAttachedRigidbody() const {
    return GetSceneObject().GetComponentInParent<Rigidbody>();
}

void Collider::GetWorldCapsule(Vec3& point0, Vec3& point1, float& radius) const {
    const SceneObject& o = GetSceneObject();
    const Vec3 s = o.GetLossyScale();
    // Extents use the absolute scale, so a mirrored object keeps positive sizes; the centre offset
    // below uses the signed scale and is mirrored along.
    const Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    const int k = m_Desc.direction >= 0 && m_Desc.direction <= 2 ? m_Desc.direction : 1;
    const float along = k == 0 ? a.x : (k == 1 ? a.y : a.z);
    const float across = k == 0 ? std::max(a.y, a.z) : (k == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y));
    radius = std::fabs(m_Desc.radius) * across;
    // Height includes the caps, so the radius comes off each end. With scale (2, 3, 1), radius
    // 0.5, height 2 and direction 1, radius becomes 0.5 * 2 = 1 and half becomes 2 * 3 * 0.5 - 1 =
    // 2. A height shorter than the caps gives 0, and both points meet in a sphere.
    const float half = std::max(std::fabs(m_Desc.height) * along * 0.5f - radius, 0.0f);
    const Vec3 axis = o.GetRotation() * (k == 0 ? Vec3::Right() : (k == 1 ? Vec3::Up() : Vec3::Forward()));
    const Vec3 centre = o.GetPosition() + o.GetRotation() * Scale(s, m_Desc.center);
    point0 = centre - axis * half;
    point1 = centre + axis * half;
}

Collider& AddCollider(SceneObject& object, const ColliderDesc& desc) {
    auto c = std::make_unique<Collider>();
    // Set before AddComponent, which may create and enable the collider at once, so that OnCreate
    // and OnEnable see the final values.
    c->m_Desc = desc;
    c->SetEnabled(desc.enabled);
    auto& added = *static_cast<Collider*>(object.AddComponent(std::move(c)));
    // On an inactive object the collider is created later; the body it asks for is there from now on all the
    // same, for components that look for it when they are created.
    added.AddAskedBody();
    return added;
}

VELMAR_REGISTER_COMPONENT(Collider);

}  // namespace velmar
