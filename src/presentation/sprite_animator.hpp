#pragma once
// Makes the character's visual follow the simulation: every frame it places the sprite anchor at the foot
// of the capsule, rolls and mirrors it to the surface and the facing, and plays the sprite state the
// controller reports. It only reads simulation state.
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "presentation/sprite_interpolation.hpp"

namespace velmar {

class Animator;
class CharacterControllerBase;
class ControlledCapsuleCollider;
class SceneObject;

struct AnimationOffset {
    std::string m_Name;
    Vec3 m_Offset;
    void Reflect(FieldVisitor& v) {
        v.Field("m_Name", m_Name);
        v.Field("m_Offset", m_Offset);
    }
};

class SpriteAnimator : public Component {
public:
    // Switches the visual to a state. A state asked for from outside (a death, a throw) holds while the
    // controller is disabled or until its animation ends; the per-frame state does not overwrite it.
    void StartAnimation(const std::string& a_Name);
    Vec3 GetInterpolatedPosition();
    const std::optional<std::string>& GetCurrentAnimationName() const { return m_CurrentAnimationName; }
    Vec2 GetLastGoodDirection() const { return m_LastGoodDirection; }
    float GetLastZRot() const { return m_LastZRot; }

    void Reflect(FieldVisitor& v) override;
    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnLateFrame() override;

    // Level data.
    Ref<Animator> m_SpriteAnimator;
    std::vector<AnimationOffset> m_AnimOffsets;
    std::string m_Prefix;
    Ref<SceneObject> m_SpriteTransformHook;
    Ref<CharacterControllerBase> m_CharacterController;
    Ref<ControlledCapsuleCollider> m_CapsuleCollider;
    float m_MoveSpeedThreshhold = 0.5f;
    SpriteInterpolation m_SpriteInterpolation = SpriteInterpolation::None;
    float m_InterpolationLimit = 2.0f;
    bool m_BlockRotation = false;

private:
    // True (after one error line and disabling this component) when the character is not set up.
    bool CharacterMissing();
    void PlayState(const std::string& a_Name);
    bool DirectStateHolds() const;
    // The playing one-shot state, reported by the controller, has not ended and a_Next is no one-shot.
    bool OneShotHolds(const std::string& a_Next) const;

    std::optional<std::string> m_CurrentAnimationName;
    Vec2 m_LastGoodDirection;
    Vec3 m_LastFixedUpdatePosition;
    Vec3 m_CurrentFixedUpdatePosition;
    float m_LastZRot = 0.0f;
    float m_StartHeight = 0.0f;
    bool m_DirectState = false;
};

}  // namespace velmar
