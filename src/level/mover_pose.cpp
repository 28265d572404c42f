/*
 * Sets a mover's local pose, either replacing it outright or adding a turn to the current
 * rotation.
 */
#include "level/mover_pose.hpp"

namespace velmar {

void SetMoverLocalPosition(SceneObject& a_Object, Vec3 a_LocalPosition) {
    a_Object.SetLocalPosition(a_LocalPosition);
}

void SetMoverLocalRotation(SceneObject& a_Object, Quat a_LocalRotation) {
    a_Object.SetLocalRotation(a_LocalRotation);
}

void RotateMoverAboutOwnAxis(SceneObject& a_Object, Vec3 a_LocalAxis, float a_Degrees) {
    // Multiplying on the right makes the axis the object's own; normalising keeps rounding errors
    // from building up over many small turns.
    a_Object.SetLocalRotation(
        (a_Object.GetLocalRotation() * Quat::AngleAxis(a_Degrees, a_LocalAxis)).Normalized());
}

}  // namespace velmar
