/*
 * Moves a character freely over a net in two directions and decides when it may get on and off.
 * IsApplicable checks cooldown, ground, input and a free path, StartModuleImpl snaps the capsule
 * onto the net, and FixedUpdateModule tries jump, then release, then movement. The net is searched
 * for anew through FindNet wherever it is needed, so each use has to handle null. Ending a climb
 * stamps m_LastNetClimbTime, which holds off the next start.
 */
#include "abilities/net_climb_module.hpp"

#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "level/net.hpp"
#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void NetClimbModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_LastNetClimbTime = 0.0;
}

Net* NetClimbModule::FindNet() const {
    const CharacterControllerBase* character = GetCharacterController();
    if (!character) return nullptr;
    PhysicsWorld& physics = GetEngine().Physics();
    const Vec3 centre = character->GetSceneObject().GetPosition();
    // Asked nearly every step: nothing in reach, the common case, costs no list.
    if (!physics.CheckSphere(centre, m_NetReachRadius, m_NetMask, QueryTriggers::Collide)) return nullptr;
    const std::vector<ColliderRef> found =
        physics.OverlapSphere(centre, m_NetReachRadius, m_NetMask, QueryTriggers::Collide);
    // The first hit with a Net component wins, in list order and not by distance. References that
    // no longer resolve are skipped.
    for (const ColliderRef& ref : found) {
        if (const Collider* c = ref.Get())
            if (Net* net = c->GetSceneObject().GetComponent<Net>()) return net;
    }
    return nullptr;
}

void NetClimbModule::TryDisablingPlatforms() {
    TryDisablingPlatformsUnderFeet(*this, m_CanPassThroughOneWayPlatforms);
}

// The braced values go by position: the flag, upward speed, sideways speed.
bool NetClimbModule::TryNetJump() {
    return TryClimbJump(*this,
                        {m_UseNormalVerticalJumpVelocity, m_VerticalJumpVelocity, m_HorizontalJumpVelocity},
                        m_JumpReported);
}

bool NetClimbModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return false;
    const double now = GetEngine().GetClock().GetFixedTime();
    // Blocks new starts only. With a cooldown of 0.4 and a climb ended at 5.0, a try at 5.2 is
    // refused.
    if (!GetIsActive() && now - m_LastNetClimbTime < m_NetClimbCoolDown - kTimeWindowEpsilon) return false;
    const InputDirection direction = GetMoveDirection(*this);
    // Unlike a ladder, a net is also grabbed from the ground by walking into it: only down is held back.
    if (collider->IsGrounded() && direction == InputDirection::Down) {
        // Down on solid ground refuses a start and also ends a running climb; over a passable
        // one-way platform the hero may go on down.
        if (!m_CanPassThroughOneWayPlatforms || !FindOneWayPlatformUnderFeet(*this)) return false;
    }
    const Net* net = FindNet();
    if (!net) return false;
    // Once on the net, direction no longer matters: the climb lasts while a net stays in reach and
    // the checks above hold.
    if (GetIsActive()) return true;
    // A start needs input classified as up or down; left, right and neutral do not grab the net.
    if (direction != InputDirection::Down && direction != InputDirection::Up) return false;
    const CapsuleTransform& capsule = collider->GetCapsuleTransform();
    const Vec3 position = capsule.GetPosition();
    // The offset to the nearest net point is tested, so a net behind an obstacle that blocks the
    // capsule cannot be grabbed.
    return capsule.CanMove(net->GetClosestPointOnNet(position) - position, false);
}

// The net may be gone by now, or the search may differ from the one in IsApplicable; then the
// capsule stays where it is.
void NetClimbModule::StartModuleImpl() {
    if (m_CanPassThroughOneWayPlatforms) TryDisablingPlatforms();
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const Net* net = FindNet();
    if (!collider || !net) return;
    CapsuleTransform& capsule = collider->GetCapsuleTransform();
    capsule.SetPosition(net->GetClosestPointOnNet(capsule.GetPosition()));
}

void NetClimbModule::EndModuleImpl() { m_LastNetClimbTime = GetEngine().GetClock().GetFixedTime(); }

// The time is stamped before the module ends, so the cooldown runs from this step and a jump or
// release does not lead straight back onto the net.
void NetClimbModule::LetGo() {
    EndModuleImpl();
    EndSelf();
}

void NetClimbModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    // The jump is tried first: it wins over a release pressed in the same step.
    if (m_CanJumpFromNet && TryNetJump()) {
        LetGo();
        return;
    }
    if (m_CanReleaseNetWithButton) {
        const ButtonInput* release = FindOptionalButton(*this, "ClimbRelease", m_ReleaseTypeReported);
        if (WasJustPressed(release)) {
            // Without this the hero would carry the climbing speed into the fall.
            collider->m_Velocity = Vec2::Zero();
            LetGo();
            return;
        }
    }
    const Net* net = FindNet();
    if (!net) return;
    if (m_CanPassThroughOneWayPlatforms) TryDisablingPlatforms();
    // Both axes count here: input (0.6, 0.8) at a speed of 5 gives a velocity of (3, 4).
    collider->UpdateWithVelocity(GetMoveInput(*this) * m_Speed);
    CapsuleTransform& capsule = collider->GetCapsuleTransform();
    const Vec3 p = capsule.GetPosition();
    // Leaving through an allowed exit is never pulled back, even past a bound that is not allowed.
    const bool keep = (!m_CanExitTopOfNet || !net->HasExceededUpperBound(p)) &&
                      (!m_CanExitBottomOfNet || !net->HasExceededLowerBound(p)) &&
                      (!m_CanExitSidesOfNet || !net->HasExceededHorizontalBounds(p));
    // With only the top exit open, a hero beyond the top and a side edge at once is left alone,
    // while one beyond the side edge only is put back. Inside the bounds the snap runs as well,
    // which holds the capsule to the net in every step. The context is refreshed because the
    // position was set after the collider's own update.
    if (keep) {
        capsule.SetPosition(net->GetClosestPointOnNet(p));
        collider->UpdateContextInfo();
    }
}

void NetClimbModule::PlaceMovingColPoint() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    const Net* net = FindNet();
    if (!collider || !net) return;
    // Ties the climber to the net's object, with the contact at the capsule's position and the
    // net's up direction as its normal.
    collider->AddColPoint(&net->GetSceneObject(), collider->GetCapsuleTransform().GetPosition(),
                          net->GetUpDirection());
}

SpriteState NetClimbModule::GetSpriteState() const {
    // The length of the input is measured, so sideways climbing also gives "Climb".
    return GetMoveInput(*this).Length() >= kInputDeadZone ? "Climb" : "ClimbIdle";
}

void NetClimbModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_NetReachRadius", m_NetReachRadius);
    v.Field("m_Speed", m_Speed);
    // Scene files write the mask as a 32-bit signed number (bit i selects layer i).
    int mask = static_cast<int>(m_NetMask);
    // The visitor gets the signed copy; the line after it carries a loaded value back into
    // m_NetMask.
    v.Field("m_NetMask", mask);
    m_NetMask = static_cast<LayerMask>(mask);
    v.Field("m_NetClimbCoolDown", m_NetClimbCoolDown);
    v.Field("m_CanPassThroughOneWayPlatforms", m_CanPassThroughOneWayPlatforms);
    v.Field("m_CanExitTopOfNet", m_CanExitTopOfNet);
    v.Field("m_CanExitSidesOfNet", m_CanExitSidesOfNet);
    v.Field("m_CanExitBottomOfNet", m_CanExitBottomOfNet);
    v.Field("m_CanReleaseNetWithButton", m_CanReleaseNetWithButton);
    v.Field("m_CanJumpFromNet", m_CanJumpFromNet);
    v.Field("m_VerticalJumpVelocity", m_VerticalJumpVelocity);
    v.Field("m_HorizontalJumpVelocity", m_HorizontalJumpVelocity);
    v.Field("m_UseNormalVerticalJumpVelocity", m_UseNormalVerticalJumpVelocity);
}

VELMAR_REGISTER_COMPONENT(NetClimbModule);

}  // namespace velmar
