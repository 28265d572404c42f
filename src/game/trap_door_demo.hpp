#pragma once
// A trap door: when the hero steps into its volume it opens 0.3 s later and closes again 2 s after that,
// through the triggers "open" and "close" of its own animation state machine (whose clips swing the door's
// leaf and its collider). One sequence runs at a time: entries while it runs are ignored.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class Animator;

class TrapDoorDemo : public Component {
public:
    Sequence OpenCloseTrap();
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& other);
    bool IsOpen() const { return m_Open; }
    bool IsCycling() const { return m_Cycling; }

    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

    // The object's own animation state machine.
    Ref<Animator> TrapDoorAnim;

private:
    bool m_Open = false;
    bool m_Cycling = false;
};

}  // namespace velmar
