/*
 * Each frame this poses the arrow from the aim input, or hides it when no dash can start. The
 * module is looked up by name, then HasAim is asked, then the dash itself.
 */
#include "presentation/dash_arrow.hpp"

#include "abilities/ability_module_manager.hpp"
#include "abilities/dash_module.hpp"
#include "input/player_input.hpp"
#include "platform/registry.hpp"

namespace velmar {

void DashArrow::Reflect(FieldVisitor& v) {
    v.Field("m_PlayerInput", m_PlayerInput);
    v.Field("m_ModuleManager", m_ModuleManager);
    v.Field("m_Arrow", m_Arrow);
    v.Field("m_MaxLength", m_MaxLength);
}

bool DashArrow::HasAim() const {
    const PlayerInput* input = m_PlayerInput.Get();
    if (!input) return false;
    for (const InputElement& e : input->m_Inputs)
        if (e.m_Name == "Aim") return e.m_InputType == InputType::Direction;
    return false;
}

void DashArrow::OnFrame() {
    const AbilityModuleManager* manager = m_ModuleManager.Get();
    const auto* dash =
        manager ? dynamic_cast<const DashModule*>(manager->GetModuleWithName("Dash")) : nullptr;
    SceneObject* arrow = m_Arrow.Get();
    // A missing module, or one of another type, leaves the arrow as it was rather than hiding it.
    if (!dash || !arrow) return;
    // HasAim goes first: it also proves m_PlayerInput is set, which the code below relies on.
    if (!HasAim() || !dash->CanStartDash()) {
        arrow->SetActive(false);
        return;
    }
    arrow->SetActive(true);
    const DirectionInput* aim = m_PlayerInput->GetDirectionInput("Aim");
    const Vec2 a = aim ? aim->m_ClampedInput : Vec2{};
    const Vec2 direction = a.Normalized();
    // No aim, no direction: the arrow keeps its last turn (and has no length).
    if (direction != Vec2{}) {
        const Vec3 d{direction.x, direction.y, 0.0f};
        // The up vector is perpendicular to every direction in the xy plane, so the turn is well
        // defined.
        arrow->SetRotation(LookRotation(d, {0.0f, 0.0f, -1.0f}));
    }
    // With m_MaxLength 2, an aim of length 0.5 draws 1 unit.
    arrow->SetLocalScale({1.0f, 1.0f, a.Length() * m_MaxLength});
}

VELMAR_REGISTER_COMPONENT(DashArrow);

}  // namespace velmar
