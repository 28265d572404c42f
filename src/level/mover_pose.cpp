#include "level/mover_pose.hpp"

#include "platform/physics/rigidbody.hpp"

namespace velmar {
namespace {
void FollowWithBody(SceneObject& a_Object) {
    if (auto* body = a_Object.GetComponent<Rigidbody>(); body && body->IsKinematic()) {
        body->MovePosition(a_Object.GetPosition());
        body->MoveRotation(a_Object.GetRotation());
    }
}
}  // namespace

void SetMoverLocalPosition(SceneObject& a_Object, Vec3 a_LocalPosition) {
    a_Object.SetLocalPosition(a_LocalPosition);
    FollowWithBody(a_Object);
}

void SetMoverLocalRotation(SceneObject& a_Object, Quat a_LocalRotation) {
    a_Object.SetLocalRotation(a_LocalRotation);
    FollowWithBody(a_Object);
}

void RotateMoverAboutOwnAxis(SceneObject& a_Object, Vec3 a_LocalAxis, float a_Degrees) {
    SetMoverLocalRotation(a_Object,
                          (a_Object.GetLocalRotation() * Quat::AngleAxis(a_Degrees, a_LocalAxis)).Normalized());
}

}  // namespace velmar
