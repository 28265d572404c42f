#pragma once
// How a level mover places its object: in the parent's frame, so a mover under the turning world keeps its
// path in the play plane. The pose is set on the object itself, which moves a kinematic body on it at once
// for queries and the simulation; a move target (Rigidbody::MovePosition) would be applied after the world
// turner ran in the same step and put the object back where the world was before it turned.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

void SetMoverLocalPosition(SceneObject& a_Object, Vec3 a_LocalPosition);
void SetMoverLocalRotation(SceneObject& a_Object, Quat a_LocalRotation);
// Turns the object about its own axis by a_Degrees (the axis in its own frame).
void RotateMoverAboutOwnAxis(SceneObject& a_Object, Vec3 a_LocalAxis, float a_Degrees);

}  // namespace velmar
