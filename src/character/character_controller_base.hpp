#pragma once
// The component that makes a character move. Once per physics step it runs the character's frame: refresh
// the collider's collision context, let the concrete controller update its timers and input state, let the
// ability manager pick and run a module or else run the controller's default movement, and let the manager
// re-select after the move. A locked character skips the whole frame.
#include <cstdint>

#include "character/ability_driver.hpp"
#include "character/sprite_state.hpp"
#include "collision/controlled_collider.hpp"
#include "input/player_input.hpp"
#include "input/player_input_target.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class CharacterControllerBase : public PlayerInputTarget {
public:
    // Per-step bookkeeping before any movement. Base: nothing.
    virtual void UpdateController() {}
    // The movement used when no ability module runs. Base: nothing.
    virtual void DefaultUpdateMovement() {}
    // Binds the input and looks up its "Move" direction. Overrides call this first.
    void SetPlayerInput(PlayerInput* a_PlayerInput) override;
    // The sprite state to show when no module runs. Base: "".
    virtual SpriteState GetCurrentSpriteStateForDefault() const { return ""; }

    ControlledCollider* GetCollider() const { return m_ControlledCollider.Get(); }
    AbilityDriver* GetAbilityModuleManager() const { return m_AbilityManager.Get(); }
    // Place or turn the character without a sweep, then refresh the collision context.
    void SetPosition(Vec3 a_Position);
    void SetRotation(Quat a_Rotation);
    void LockMovement(bool a_Lock) { m_MovementIsLocked = a_Lock; }
    bool IsMovementLocked() const { return m_MovementIsLocked; }
    // Ends any module, stops the body at a_Position with a fresh context and no carrying points. The
    // controller's own timers and the lock flag are left alone.
    void SpawnAndResetAtPosition(Vec3 a_Position);
    // How often the character was spawned (respawns): scripted moves under way stop when it changes.
    uint64_t GetSpawnCount() const { return m_SpawnCount; }
    PlayerInput* GetPlayerInput() const { return m_PlayerInput.Get(); }
    // The clamped "Move" input (length at most 1), or (0, 0) when none is bound.
    Vec2 GetInputMovement() const;
    SpriteState GetCurrentSpriteState() const;
    Vec2 GetCurrentVisualUp() const;
    // The running module's name, or "Default" when the controller's own movement runs.
    std::string GetRunningModuleName() const;

    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Characters; }
    void OnCreate() override;
    void OnFixedStep() override;
    // The character's frame, as the fixed step runs it (tests and tools may call it directly).
    void RunCharacterFrame();

    // Weak references: each reads as missing once its target is destroyed.
    Ref<DirectionInput> m_MovementInput;
    Ref<PlayerInput> m_PlayerInput;
    // While true the physics-step frame does nothing. Written directly by plane and world-turn triggers.
    bool m_MovementIsLocked = false;
    // Level data: the character's collider (required) and module manager (optional).
    Ref<ControlledCollider> m_ControlledCollider;
    Ref<AbilityDriver> m_AbilityManager;

private:
    uint64_t m_SpawnCount = 0;
};

}  // namespace velmar
