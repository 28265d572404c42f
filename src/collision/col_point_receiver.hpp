#pragma once
// What the collider hands carrying points to: the moving-collider solver implements this, so the collider
// does not depend on the solver's code.
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class SceneObject;

class ColPointReceiver : public Component {
public:
    // A point on a_Parent by which it carries the body until the solver's next step.
    virtual void AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) = 0;
    // Drops all registered points without carrying.
    virtual void ClearColPoints() = 0;
    // Points registered since the last step.
    virtual int GetColPointCount() const = 0;
    // Forgets that the last step carried the body (a respawn must not hand over an old platform's motion).
    virtual void ResetCarryRecord() = 0;
};

}  // namespace velmar
