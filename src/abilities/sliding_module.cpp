#include "abilities/sliding_module.hpp"

#include "abilities/ability_module_manager.hpp"
#include "abilities/module_support.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void SlidingModule::InitModule(CharacterControllerBase* a_CharacterController) {
    GroundedControllerAbilityModule::InitModule(a_CharacterController);
    ReportMissingGroundedController(*this, a_CharacterController);
}

bool SlidingModule::WantsToSlide() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!GetGroundedController() || !collider || !collider->IsGrounded()) return false;
    if (!IsCrouchWanted(*this)) return false;
    // Hysteresis: a slide starts above one speed and goes on down to a lower one.
    const float speed = collider->m_Velocity.Length();
    return speed >= (GetIsActive() ? m_LowestPossibleSlideSpeed : m_SpeedNeededToStart);
}

bool SlidingModule::IsApplicable() { return WantsToSlide(); }

bool SlidingModule::CanEnd() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider || collider->CanBeResized(collider->GetDefaultLength(), CapsuleResizeMethod::FromBottom))
        return true;
    // Under a low ceiling only a crouch that takes over right now may end the slide: a locked crouch, or one
    // that does not apply (in the air), would let the hero stand up into the ceiling.
    CharacterControllerBase* character = GetCharacterController();
    auto* manager =
        character ? dynamic_cast<AbilityModuleManager*>(character->GetAbilityModuleManager()) : nullptr;
    AbilityModule* crouch = manager ? manager->GetModuleWithName("Crouch") : nullptr;
    return crouch && crouch != this && !crouch->IsLocked() && crouch->IsApplicable();
}

void SlidingModule::StartModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    collider->SetLength(m_SlideHeight, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
    collider->UpdateContextInfo();
}

void SlidingModule::EndModuleImpl() {
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!collider) return;
    if (AudioSource* sound = GroundedCharacterController::GetPublishedSlideSound()) sound->Stop();
    collider->SetLength(collider->GetDefaultLength(), CapsuleResizeMethod::FromBottom,
                        CapsuleResizeMethod::None);
    collider->UpdateContextInfo();
}

void SlidingModule::FixedUpdateModule() {
    GroundedCharacterController* controller = GetGroundedController();
    ControlledCapsuleCollider* collider = GetCapsuleCollider();
    if (!controller || !collider) return;
    if (CanEnd() && TryDefaultJumpAndMove(*controller, *collider)) return;
    const float dt = GetEngine().GetClock().GetFixedStepF();
    Vec2 v = collider->m_Velocity;
    const Vec2 gravity{0.0f, -m_SlideGravity};
    const Vec2 drag = motion::DragAcceleration(controller->GetDragConstant(), v);
    Vec2 input;
    // Kept only because the hero cannot stand (no crouch to hand over to): friction alone would stop him
    // in the tunnel for good, so he creeps on with the default movement's input force.
    if (!WantsToSlide()) {
        input = controller->GetDirectedInputMovement() * controller->GetInputForce();
        input = controller->ClampInputVelocity(input, v, controller->GetInputForceApplyLimit());
    }
    v += (gravity + drag + input) * dt;
    v += controller->GetFriction(v, m_SlideFriction);
    collider->UpdateWithVelocity(v);
    controller->TryAligningWithGround();
}

void SlidingModule::Reflect(FieldVisitor& v) {
    GroundedControllerAbilityModule::Reflect(v);
    v.Field("m_SlideHeight", m_SlideHeight);
    v.Field("m_SlideFriction", m_SlideFriction);
    v.Field("m_SlideGravity", m_SlideGravity);
    v.Field("m_SpeedNeededToStart", m_SpeedNeededToStart);
    v.Field("m_LowestPossibleSlideSpeed", m_LowestPossibleSlideSpeed);
}

VELMAR_REGISTER_COMPONENT(SlidingModule);

}  // namespace velmar
