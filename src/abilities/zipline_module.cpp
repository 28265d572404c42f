/*
 * Catches a rope, rides it and leaves it. IsApplicable only judges: for a new ride it finds a rope
 * and sets m_IsSkating but does not store the rope, so StartModuleImpl searches again and Attach
 * stores it. m_IsSkating picks the capsule end that GetAttachPoint and SetAttachPoint work with,
 * so it must match the rope before either is called. Each step of the ride tries a jump first,
 * then changes the speed along the rope, moves, and puts the attach point back on the rope.
 */
#include "abilities/zipline_module.hpp"

#include "abilities/climb_support.hpp"
#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "input/input_element.hpp"
#include "level/zipline.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/registry.hpp"

namespace velmar {

void ZiplineModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    // It still rides, but never jumps off.
    ReportMissingGroundedController(*this, a_CharacterController);
}

double ZiplineModule::Now() const { return GetEngine().GetClock().GetFixedTime(); }

void ZiplineModule::ResetState() {
    GroundedControllerAbilityModule::ResetState();
    m_CurrentZipline.Reset();
    m_LastZiplineClimbTime = 0.0;
    m_IsSkating = false;
}

Zipline* ZiplineModule::GetCurrentZipline() const { return m_CurrentZipline.Get(); }

Zipline* ZiplineModule::GetUsableZipline() const {
    Zipline* rope = m_CurrentZipline.Get();
    return rope && rope->IsComplete() ? rope : nullptr;
}

Vec3 ZiplineModule::GetAttachPoint() const {
    const ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return Vec3::Zero();
    return m_IsSkating ? collider->GetDownCenter(false) : collider->GetUpCenter(false);
}

void ZiplineModule::SetAttachPoint(Vec3 a_Point) {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    if (m_IsSkating) {
        collider->SetDownCenter(a_Point);
    } else {
        collider->SetUpCenter(a_Point);
    }
}

Zipline* ZiplineModule::FindZipline() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return nullptr;
    PhysicsWorld& physics = GetEngine().Physics();
    // Starting at the reach radius makes this both the limit and the best distance so far. The
    // sphere below is only a coarse search: with a reach of 0.5 it has radius 1, and a rope it
    // finds 0.6 away is still dropped by the distance test.
    float best = m_ZiplineReachRadius;
    Zipline* chosen = nullptr;
    // Hanging ropes by the head, then skate lines by the feet; a later rope at the same distance wins.
    for (const bool skate : {false, true}) {
        const Vec3 c = skate ? collider->GetDownCenter(false) : collider->GetUpCenter(false);
        for (const ColliderRef& ref :
             physics.OverlapSphere(c, 2.0f * m_ZiplineReachRadius, m_ZiplineMask, QueryTriggers::Collide)) {
            const Collider* found = ref.Get();
            Zipline* rope = found ? found->GetSceneObject().GetComponent<Zipline>() : nullptr;
            // Each pass takes only its own kind of rope, so a hanging rope near the feet or a
            // skate line near the head is not caught.
            if (!rope || rope->IsSkateLine() != skate || !rope->IsComplete()) continue;
            const float d = rope->GetDistToClosestPointOnZipline(c);
            if (d <= best) {
                chosen = rope;
                best = d;
            }
        }
    }
    return chosen;
}

bool ZiplineModule::IsReleaseWanted() {
    return IsHeld(FindOptionalButton(*this, "ClimbRelease", m_ReportedReleaseInput)) ||
           IsMovePointingDown(*this);
}

bool ZiplineModule::IsApplicable() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return false;
    const bool active = GetIsActive();
    if (!active) {
        // With a cooldown of 0.5 and a ride that ended at 10.0, a catch at 10.48 is refused and
        // one at 10.5 is allowed.
        if (Now() - m_LastZiplineClimbTime < m_ZiplineClimbCoolDown) return false;
        // A rising hero passes through a rope.
        if (collider->m_Velocity.y > 0.0f) return false;
    }
    if (m_CanReleaseZiplineWithInput && IsReleaseWanted()) return false;
    if (collider->IsGrounded()) return false;
    Zipline* rope = active ? GetUsableZipline() : FindZipline();
    if (!rope) return false;
    if (active) {
        const Vec3 at = GetAttachPoint();
        if (rope->GetDistToClosestPointOnZipline(at) > m_ZiplineReachRadius) return false;
        const Vec2 v = collider->m_Velocity;
        const Vec3 travel = rope->GetTravelVelocity(at, Vec3(v.x, v.y, 0.0f));
        // Measured towards the end the rider is heading for, so a ride can begin close to the end
        // behind it. With a let-go distance of 0.3 the ride goes on with 0.4 left and stops
        // qualifying with 0.2 left.
        return rope->GetDistToEnd(at, travel) >= rope->GetLetGoDistance();
    }
    // The attach point this rope needs.
    m_IsSkating = rope->IsSkateLine();
    const Vec3 at = GetAttachPoint();
    // The capsule must be able to make the whole jump onto the rope, so geometry in between
    // prevents the catch.
    return collider->GetCapsuleTransform().CanMove(rope->GetClosestPointOnZipline(at) - at, false);
}

void ZiplineModule::Attach(Zipline& a_Rope) {
    m_CurrentZipline = &a_Rope;
    // Set before the attach point is read and written, so both use the end of the capsule that
    // belongs to this rope.
    m_IsSkating = a_Rope.IsSkateLine();
    SetAttachPoint(a_Rope.GetClosestPointOnZipline(GetAttachPoint()));
}

void ZiplineModule::StartModuleImpl() {
    if (AudioSource* sound = GroundedCharacterController::GetPublishedSlideSound();
        sound && !sound->IsPlaying())
        sound->Play();
    // If no rope is found now, the ride starts without one, and FixedUpdateModule searches again
    // or lets the hero fall.
    if (Zipline* rope = FindZipline()) Attach(*rope);
}

void ZiplineModule::EndModuleImpl() {
    if (AudioSource* sound = GroundedCharacterController::GetPublishedSlideSound()) sound->Stop();
    m_CurrentZipline.Reset();
    // The cooldown runs from the end of the ride, not from the catch, and keeps the hero from
    // grabbing the same rope at once.
    m_LastZiplineClimbTime = Now();
}

void ZiplineModule::FixedUpdateModule() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    // The jump has already moved the body, so the step must stop here; going on would put the
    // attach point back on the rope.
    if (m_CanJumpFromZipline && TryZiplineJump()) {
        EndSelf();
        EndModuleImpl();
        return;
    }
    Zipline* rope = GetUsableZipline();
    if (!rope) {
        // The rope went (or lost an anchor) during this step: take another one in reach as a start would;
        // else fall on with the speed the ride had, and the next selection ends the module.
        rope = FindZipline();
        if (!rope) {
            m_CurrentZipline.Reset();
            collider->UpdateWithVelocity(collider->m_Velocity);
            return;
        }
        Attach(*rope);
    }
    const float dt = GetEngine().GetClock().GetFixedStepF();
    const Vec3 at = GetAttachPoint();
    const Vec2 velocity = collider->m_Velocity;
    const Vec3 v = rope->GetTravelVelocity(at, Vec3(velocity.x, velocity.y, 0.0f));
    const Vec3 d = rope->GetTravelDirection(at, v);
    Vec3 a;
    // The speed is not clamped but hovers around the limit. With a limit of 10, downhill
    // acceleration 20, deceleration 5 and a step of 0.02, a speed of 9.9 rises to 10.3 and then
    // falls by 0.1 a step until it is below 10 again. A level direction counts as downhill.
    if (v.Length() < m_MaxSpeed) {
        a = d * ((d.y > 0.0f ? m_UphillAcceleration : m_DownhillAcceleration) * dt);
    } else {
        a = -d * (m_Deceleration * dt);
    }
    const Vec3 w = v + a;
    // Geometry ahead stops the rider dead; it stays on the rope.
    if (collider->GetCapsuleTransform().CanMove(w * dt, false)) {
        collider->UpdateWithVelocity(w.XY());
    } else {
        collider->UpdateWithVelocity(Vec2::Zero());
    }
    // The move is a straight line and can leave the attach point off the rope, so it is put back
    // on the nearest point before the context is refreshed.
    SetAttachPoint(rope->GetClosestPointOnZipline(GetAttachPoint()));
    collider->UpdateContextInfo();
}

bool ZiplineModule::TryZiplineJump() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCollider* collider = GetControlledCollider();
    if (!controller || !collider) return false;
    // With a tolerance of 0.1 the last jump must lie more than 0.12 seconds back. This keeps the
    // jump that brought the hero to the rope from being followed at once by another.
    if (Now() - controller->GetLastJumpTime() <= controller->GetGroundedToleranceTime() + kZiplineJumpSlack ||
        !controller->GetJumpIsCached()) {
        return false;
    }
    // The horizontal riding speed carries over; the vertical one becomes the jump's.
    const Vec2 jump = Vec2::Up() * controller->GetJumpVelocity() + Vec2::Right() * collider->m_Velocity.x;
    controller->Jump(jump, true, true, true);
    collider->UpdateWithVelocity(collider->m_Velocity);
    return true;
}

void ZiplineModule::PlaceMovingColPoint() {
    const Zipline* rope = GetUsableZipline();
    ControlledCollider* collider = GetControlledCollider();
    if (!rope || !collider) return;
    // The rope is registered as the contact at the attach point, with straight up as its normal
    // even where the rope slopes.
    collider->AddColPoint(rope->GetColPointTransform(), GetAttachPoint(), Vec3::Up());
}

SpriteState ZiplineModule::GetSpriteState() const { return m_IsSkating ? "Skateline" : "Zipline"; }

Vec2 ZiplineModule::GetCurrentVisualUp() const {
    const Zipline* rope = GetUsableZipline();
    // Without a usable rope the visual up falls back to straight up.
    return rope ? rope->GetUpDirection(GetAttachPoint()).XY() : Vec2::Up();
}

void ZiplineModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_ZiplineReachRadius", m_ZiplineReachRadius);
    v.Field("m_MaxSpeed", m_MaxSpeed);
    v.Field("m_DownhillAcceleration", m_DownhillAcceleration);
    v.Field("m_UphillAcceleration", m_UphillAcceleration);
    v.Field("m_Deceleration", m_Deceleration);
    // Scene files write the mask as a 32-bit signed number (bit i selects layer i).
    int mask = static_cast<int>(m_ZiplineMask);
    v.Field("m_ZiplineMask", mask);
    m_ZiplineMask = static_cast<LayerMask>(mask);
    v.Field("m_ZiplineClimbCoolDown", m_ZiplineClimbCoolDown);
    v.Field("m_CanReleaseZiplineWithInput", m_CanReleaseZiplineWithInput);
    v.Field("m_CanJumpFromZipline", m_CanJumpFromZipline);
}

VELMAR_REGISTER_COMPONENT(ZiplineModule);

}  // namespace velmar
