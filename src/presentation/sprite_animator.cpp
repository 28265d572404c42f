/*
 * Places, rolls, mirrors and animates the character's sprite from the controller and the capsule
 * collider. OnFixedStep samples the capsule's position into a last and current pair and catches
 * moves that end within the step. OnLateFrame blends that pair into a display position, works out
 * roll and facing from the surface touched, and then picks the animation. Both routes, as well as
 * StartAnimation, end in PlayState, and a state set through StartAnimation has priority until
 * DirectStateHolds lets go.
 */
#include "presentation/sprite_animator.hpp"

#include <cmath>

#include "character/character_controller_base.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "collision/edge_cast_info.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

namespace {
constexpr std::string_view kSpriteInterpolationNames[] = {"None", "Interpolate", "Extrapolate"};
// The roll approaches its target by this share per frame.
constexpr float kRollBlend = 0.1f;
}  // namespace

std::span<const std::string_view> EnumNames(SpriteInterpolation) { return kSpriteInterpolationNames; }

void SpriteAnimator::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_SpriteAnimator", m_SpriteAnimator);
    v.Field("m_AnimOffsets", m_AnimOffsets);
    v.Field("m_Prefix", m_Prefix);
    v.Field("m_SpriteTransformHook", m_SpriteTransformHook);
    v.Field("m_CharacterController", m_CharacterController);
    v.Field("m_CapsuleCollider", m_CapsuleCollider);
    v.Field("m_MoveSpeedThreshhold", m_MoveSpeedThreshhold);
    v.Field("m_SpriteInterpolation", m_SpriteInterpolation);
    v.Field("m_InterpolationLimit", m_InterpolationLimit);
    v.Field("m_BlockRotation", m_BlockRotation);
}

// Disabling the component after the error keeps the message from being logged again at every step
// and frame.
bool SpriteAnimator::CharacterMissing() {
    if (m_CharacterController && m_CapsuleCollider) return false;
    Log::Error("Sprite animator can't find properly set-up character");
    SetEnabled(false);
    return true;
}

void SpriteAnimator::OnCreate() {
    if (CharacterMissing()) return;
    SceneObject& self = GetSceneObject();
    // Moving the hook also moves this object if it hangs below it, so its world position is saved
    // and put back. The local height read afterwards is then relative to a hook at the capsule's
    // foot, and PlayState builds on that height.
    const Vec3 own = self.GetPosition();
    const CapsuleTransform& capsule = m_CapsuleCollider->GetCapsuleTransform();
    if (SceneObject* hook = m_SpriteTransformHook.Get()) {
        hook->SetPosition(capsule.GetPosition() - capsule.GetUpDirection() * (capsule.GetLength() * 0.5f));
    }
    self.SetPosition(own);
    m_StartHeight = self.GetLocalPosition().y;
    // Start the smoothing from where the capsule is, not from the origin.
    m_CurrentFixedUpdatePosition = capsule.GetPosition();
    m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition;
}

void SpriteAnimator::OnFixedStep() {
    if (CharacterMissing()) return;
    // The old sample has to be shifted before the new one is read, or both would be equal and
    // nothing would be smoothed.
    m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition;
    m_CapsuleCollider->CheckForUpdatedPosition();
    m_CurrentFixedUpdatePosition = m_CapsuleCollider->GetCapsuleTransform().GetPosition();
    // A move beyond the limit within one step counts as a teleport: both samples become the new
    // position, so the sprite does not glide across the gap.
    if (Distance(m_LastFixedUpdatePosition, m_CurrentFixedUpdatePosition) > m_InterpolationLimit) {
        m_LastFixedUpdatePosition = m_CurrentFixedUpdatePosition;
    }
    // A one-step move (a dash, a double jump) has ended before any frame asks for the state: start its
    // one-shot animation here, and the frames hold it to its end.
    const AbilityDriver* driver = m_CharacterController->GetAbilityModuleManager();
    const Animator* animator = m_SpriteAnimator.Get();
    if (driver && animator && !DirectStateHolds()) {
        const SpriteState moved = driver->GetSpriteStateOfThisStepsMove();
        if (!moved.empty() && animator->IsOneShot(m_Prefix + moved)) PlayState(moved);
    }
}

Vec3 SpriteAnimator::GetInterpolatedPosition() {
    if (CharacterMissing()) return GetSceneObject().GetPosition();
    m_CapsuleCollider->CheckForUpdatedPosition();
    const Vec3 c = m_CapsuleCollider->GetCapsuleTransform().GetPosition();
    // Put somewhere else since the last step (a teleporter pad acts in a frame, a door after this step's
    // sample): show him there at once, and smooth on from there.
    if (Distance(c, m_CurrentFixedUpdatePosition) > m_InterpolationLimit) {
        m_LastFixedUpdatePosition = c;
        m_CurrentFixedUpdatePosition = c;
    }
    const Clock& clock = GetEngine().GetClock();
    // The share of a fixed step that has passed since the last one. At frame time 0.05, fixed time
    // 0.04 and a step of 0.02 it is 0.5; the clamp stops a late frame from overshooting.
    const float t = Clamp01(static_cast<float>((clock.GetFrameTime() - clock.GetFixedTime()) / clock.GetFixedStep()));
    switch (m_SpriteInterpolation) {
        // Interpolation runs from the previous sample to the current one, so it shows a past
        // position; extrapolation runs ahead of the current sample by the velocity and can
        // overshoot when he stops.
        case SpriteInterpolation::Interpolate:
            return m_LastFixedUpdatePosition + (m_CurrentFixedUpdatePosition - m_LastFixedUpdatePosition) * t;
        case SpriteInterpolation::Extrapolate: {
            const Vec2 v = m_CapsuleCollider->GetVelocity();
            return m_CurrentFixedUpdatePosition + Vec3(v.x, v.y, 0.0f) * (clock.GetFixedStepF() * t);
        }
        case SpriteInterpolation::None:
            break;
    }
    return c;
}

void SpriteAnimator::OnLateFrame() {
    if (CharacterMissing()) return;
    CharacterControllerBase& controller = *m_CharacterController;
    ControlledCapsuleCollider& collider = *m_CapsuleCollider;

    const Vec2 v = collider.GetVelocity();
    // Velocity decides the facing once it is fast enough sideways, then input does; with neither,
    // the last direction stays, so he does not flip when he stops.
    if (std::fabs(v.x) >= m_MoveSpeedThreshhold) {
        m_LastGoodDirection = v.Normalized();
    } else if (controller.GetInputMovement().x != 0.0f) {
        m_LastGoodDirection = {controller.GetInputMovement().x, 0.0f};
    }

    float a = 0.0f;
    float s = 1.0f;
    auto faceFromDirection = [this] { return m_LastGoodDirection.x >= 0.0f ? 1.0f : -1.0f; };
    // Rolls the sprite along the wall and faces it. The stored direction points into the wall too,
    // so he keeps that facing after letting go until movement or input changes it.
    auto wallCase = [&](Vec2 n) {
        const Vec2 t = CState::GetDirectionAlongNormal(Vec2::Up(), n);
        a = -std::atan2(t.x, t.y) * kRadToDeg;
        m_LastGoodDirection = -n;
        s = n.x <= 0.0f ? 1.0f : -1.0f;
    };
    if (m_CurrentAnimationName && m_CurrentAnimationName->empty()) {
        a = 0.0f;
        s = 1.0f;
    } else if (collider.IsGrounded()) {
        // Swapping the usual atan2 arguments measures the angle from straight up. A normal leaning
        // equally right and up gives a = -45, and level ground gives 0.
        const Vec2 n = collider.GetGroundedInfo().GetNormal();
        a = -std::atan2(n.x, n.y) * kRadToDeg;
        s = faceFromDirection();
    } else if (collider.IsPartiallyTouchingWall()) {
        wallCase(collider.GetSideCastInfo().GetSideNormal());
    } else if (collider.IsTouchingEdge()) {
        const Vec3 n = collider.GetEdgeCastInfo().GetWallNormal();
        wallCase({n.x, n.y});
    } else {
        const Vec2 u = controller.GetCurrentVisualUp();
        s = faceFromDirection();
        a = Differ(u, Vec2::Up()) ? -std::atan2(u.x, u.y) * kRadToDeg : 0.0f;
    }

    SceneObject* hook = m_SpriteTransformHook.Get();
    if (!m_BlockRotation) {
        // Each frame closes a tenth of the remaining gap: from 0 towards 30 the roll goes 3, then
        // 5.7. As the share is per frame, the speed of the turn depends on the frame rate.
        a = m_LastZRot + (a - m_LastZRot) * kRollBlend;
        if (hook) hook->SetRotation(Quat::AngleAxis(a, Vec3::Forward()));
    }
    // Stored even when rotation is blocked; the value is then the unblended target.
    m_LastZRot = a;
    if (hook) hook->SetLocalScale({s, 1.0f, 1.0f});

    const CapsuleTransform& capsule = collider.GetCapsuleTransform();
    // While movement is locked the sprite follows the controller's object directly and skips the
    // smoothing.
    const Vec3 p = controller.m_MovementIsLocked ? controller.GetSceneObject().GetPosition() : GetInterpolatedPosition();
    if (hook) hook->SetPosition(p - capsule.GetUpDirection() * (capsule.GetLength() * 0.5f));

    if (!DirectStateHolds()) {
        m_DirectState = false;
        const std::string state = controller.GetCurrentSpriteState();
        // A move that lasts one step (a dash, a double jump) shows its one-shot animation to the end, or
        // no player would ever see it; another one-shot takes over at once.
        if (!OneShotHolds(state)) PlayState(state);
    }
}

// A disabled controller holds the state even after its animation has ended, so a death pose stays.
// Otherwise it lasts until the animation finishes, and without an animator it is released at once.
bool SpriteAnimator::DirectStateHolds() const {
    if (!m_DirectState) return false;
    const CharacterControllerBase* controller = m_CharacterController.Get();
    if (controller && !controller->IsEnabled()) return true;
    const Animator* animator = m_SpriteAnimator.Get();
    return animator && !animator->IsStateFinished();
}

bool SpriteAnimator::OneShotHolds(const std::string& a_Next) const {
    const Animator* animator = m_SpriteAnimator.Get();
    if (!animator || !m_CurrentAnimationName || *m_CurrentAnimationName == a_Next) return false;
    // A looping state has no end to wait for, so it gives way immediately.
    if (!animator->IsOneShot(animator->CurrentState()) || animator->IsStateFinished()) return false;
    return !animator->IsOneShot(m_Prefix + a_Next);
}

void SpriteAnimator::StartAnimation(const std::string& a_Name) {
    // Set even if PlayState finds the state already current, so the hold begins in that case too.
    m_DirectState = true;
    PlayState(a_Name);
}

void SpriteAnimator::PlayState(const std::string& a_Name) {
    if (m_CurrentAnimationName && *m_CurrentAnimationName == a_Name) return;
    if (Animator* animator = m_SpriteAnimator.Get()) {
        auto play = [animator](const std::string& state) {
            // Asking again for the state already playing must not restart it.
            if (animator->CurrentState() != state) animator->Play(state);
        };
        // The name is recorded only when the animator has the state. An unknown state leaves the
        // old animation and name in place, though the offset below is still looked up for the
        // requested name.
        if (animator->HasState(m_Prefix + a_Name)) {
            m_CurrentAnimationName = a_Name;
            play(m_Prefix + a_Name);
        } else if (a_Name == "Dangling") {
            // The recorded name differs from "Dangling", so the early return above does not catch
            // the next request; the check inside `play` is what keeps the idle animation from
            // restarting every frame.
            m_CurrentAnimationName = "CharacterSprite_Idle";
            play(m_Prefix + "Idle");
        }
    }
    Vec3 offset;
    // The first entry with a matching name wins, and no match means no offset. The position is
    // rebuilt from the start height each time, so offsets do not add up over state changes.
    for (const AnimationOffset& o : m_AnimOffsets) {
        if (o.m_Name == a_Name) {
            offset = o.m_Offset;
            break;
        }
    }
    GetSceneObject().SetLocalPosition(Vec3{0.0f, m_StartHeight, 0.0f} + offset);
}

VELMAR_REGISTER_COMPONENT(SpriteAnimator);

}  // namespace velmar
