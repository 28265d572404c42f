#pragma once
// How a level mover places its object: in the parent's frame (so a mover under the turning world keeps its
// path in the play plane), with a kinematic body on the object told where to go in the next simulation
// step. Queries see the new pose at once.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

void SetMoverLocalPosition(SceneObject& a_Object, Vec3 a_LocalPosition);
void SetMoverLocalRotation(SceneObject& a_Object, Quat a_LocalRotation);
// Turns the object about its own axis by a_Degrees (the axis in its own frame).
void RotateMoverAboutOwnAxis(SceneObject& a_Object, Vec3 a_LocalAxis, float a_Degrees);

}  // namespace velmar
