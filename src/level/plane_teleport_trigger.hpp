#pragma once
// A trigger volume that puts the hero at a goal object in another play plane, with the goal's rotation,
// when the player presses "TeleportEnter" while the hero is inside (on the press itself: holding the button
// while walking in does nothing).
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class CharacterControllerBase;

class PlaneTeleportTrigger : public Component {
public:
    // Teleports if a_Object is the hero and "TeleportEnter" was pressed this step.
    void TryTeleport(SceneObject& a_Object);
    void Teleport();

    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void Reflect(FieldVisitor& v) override;

    // Level data.
    Ref<SceneObject> m_Goal;
    bool m_ResetVelocityAfterTeleport = false;

private:
    // "TeleportEnter" is a button of the hero's input and was pressed this step. An element of that name that
    // is not a button reads as not pressed (said once).
    bool WasTeleportPressed(const CharacterControllerBase& a_Character);

    // Found once, when the volume is created.
    Ref<CharacterControllerBase> m_Character;
    bool m_ReportedWrongInput = false;
};

}  // namespace velmar
