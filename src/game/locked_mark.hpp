#pragma once
// A lock drawn over a control while it cannot be used (a level tile not yet unlocked): the mark object is
// shown exactly while the control on this object is not interactable, checked every frame.
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class SceneObject;
class Selectable;

class LockedMark : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnLateFrame() override;

    Ref<SceneObject> mark;

private:
    Ref<Selectable> m_Control;
};

}  // namespace velmar
