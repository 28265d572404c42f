#pragma once
// The pose of a character's capsule: its middle, its axis and the distance between its hemisphere centres.
// The live capsule of a collider writes every change to the character's scene object at once; detached
// copies (CreateCopy) try out poses and never write. The checks ask the physics world with the linked
// collider's radius, margins and layer mask.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ControlledCapsuleCollider;

// Which point stays fixed when the length changes.
enum class CapsuleResizeMethod : int32_t {
    FromCenter = 0,
    FromBottom = 1,
    FromTop = 2,
    // The middle; as a restore method: record the resize method itself.
    None = 3,
};
std::span<const std::string_view> EnumNames(CapsuleResizeMethod);

// The pivot of a rotation.
enum class RotateMethod : int32_t { FromCenter = 0, FromBottom = 1, FromTop = 2 };
std::span<const std::string_view> EnumNames(RotateMethod);

class CapsuleTransform {
public:
    Vec3 GetPosition() const { return m_Position; }
    Vec3 GetUpDirection() const { return m_UpDirection; }
    float GetLength() const { return m_Length; }
    // Forward exactly world +z, up as close to the capsule's axis as that allows.
    Quat GetRotation() const;
    // Up x (0, 0, 1): (up.y, -up.x, 0).
    Vec3 GetRightDirection() const { return {m_UpDirection.y, -m_UpDirection.x, 0.0f}; }
    // With a_UseOriginalLength: the centre the capsule would have at its standing length, restored by the
    // recorded resize method, where there is room for it.
    Vec3 GetUpCenter(bool a_UseOriginalLength) const;
    Vec3 GetDownCenter(bool a_UseOriginalLength) const;
    ControlledCapsuleCollider* GetCollider() const;
    bool IsCopy() const { return m_IsCopy; }
    // Not a copy and linked to a collider that still exists: changes move its scene object.
    bool IsLive() const;

    void SetPosition(Vec3 a_Position);
    // The hero keeps its plane: the z part of a movement is dropped.
    void Move(Vec3 a_Movement);
    void SetUpCenter(Vec3 a_Position);
    void SetDownCenter(Vec3 a_Position);
    // The up direction is kept in the plane and unit length; a zero or non-finite one is ignored.
    void SetUpDirection(Vec3 a_NewUpDirection);
    void Rotate(Vec3 a_NewUpDirection, RotateMethod a_Method);
    void SetLength(float a_Length, CapsuleResizeMethod a_Method, CapsuleResizeMethod a_RestoreMethod);
    // Takes over collider link, pose, length and recorded resize method (not the copy flag).
    void OverrideValues(const CapsuleTransform& a_ToCopyFrom);
    // A detached copy: it is marked a copy before it takes the values, so it never writes.
    CapsuleTransform CreateCopy() const;
    // Links the capsule to its collider (the collider's creation step).
    void SetCollider(ControlledCapsuleCollider* a_Collider);

    // Feasibility checks (true means possible), except IsBeingSquished (true means squeezed).
    bool CanExistHere() const;
    bool CanMove(Vec3 a_Movement, bool a_UseMargin) const;
    bool CanRotate(Vec3 a_NewUpDirection, RotateMethod a_Method) const;
    bool CanBeResized(float a_Length, CapsuleResizeMethod a_Method) const;
    bool IsBeingSquished(float a_SquishRadius) const;

    Ref<ControlledCapsuleCollider> m_CapsuleCollider;
    Vec3 m_Position;
    // Unit axis from the lower to the upper centre (zero until the collider sets it up).
    Vec3 m_UpDirection;
    float m_Length = 0.0f;
    CapsuleResizeMethod m_LastResizeMethod = CapsuleResizeMethod::FromCenter;
    bool m_IsCopy = false;

private:
    void WritePosition() const;
    void WriteRotation() const;
    bool OverlapsAnything(Vec3 a_Bottom, Vec3 a_Top, float a_Radius) const;
};

// The in-plane unit direction of a vector (z dropped); zero when too short or not finite.
Vec3 PlanarDirection(Vec3 a_Direction);

}  // namespace velmar
