#pragma once
// A character controller for tests and benchmarks whose default movement hands a scripted velocity to the
// collider: the script gets the step index (from 0) and the collider's current velocity.
#include <functional>

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"

namespace velmar::test {

class ScriptedController : public CharacterControllerBase {
public:
    using Script = std::function<Vec2(int a_Step, Vec2 a_Velocity)>;

    void UpdateController() override { ++m_ControllerUpdates; }
    void DefaultUpdateMovement() override {
        ++m_DefaultMoves;
        ControlledCollider* collider = GetCollider();
        if (!collider) return;
        const Vec2 v = m_Script ? m_Script(m_Step, collider->GetVelocity()) : collider->GetVelocity();
        ++m_Step;
        collider->UpdateWithVelocity(v);
    }
    SpriteState GetCurrentSpriteStateForDefault() const override { return "Scripted"; }

    Script m_Script;
    int m_Step = 0;
    int m_ControllerUpdates = 0;
    int m_DefaultMoves = 0;
};

// Gravity plus a run to the right, reversing every a_Period steps: a walk with landings and wall contacts.
inline ScriptedController::Script WalkPattern(float a_Speed = 6.0f, int a_Period = 90,
                                              float a_Gravity = 25.0f, float a_Dt = 0.02f) {
    return [=](int step, Vec2 v) {
        const float dir = (step / a_Period) % 2 == 0 ? 1.0f : -1.0f;
        return Vec2{a_Speed * dir, v.y - a_Gravity * a_Dt};
    };
}

}  // namespace velmar::test
