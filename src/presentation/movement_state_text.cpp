/*
 * Writes the running ability module's name into a text label at each fixed step, and turns the
 * label upright again in the late frame.
 */
#include "presentation/movement_state_text.hpp"

#include "abilities/ability_module_manager.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {

void MovementStateText::Reflect(FieldVisitor& v) {
    v.Field("m_AbilityModuleManager", m_AbilityModuleManager);
    v.Field("m_TextMesh", m_TextMesh);
}

void MovementStateText::OnFixedStep() {
    const AbilityModuleManager* manager = m_AbilityModuleManager.Get();
    TextLabel* label = m_TextMesh.Get();
    if (!manager || !label) return;
    const AbilityModule* running = manager->GetCurrentModule();
    label->m_Text = running ? running->GetName() : "Default";
}

// Sets the world rotation, not the local one, so a turn inherited from a parent is cancelled; it
// is repeated every frame because the parent may turn again.
void MovementStateText::OnLateFrame() {
    if (TextLabel* label = m_TextMesh.Get()) label->GetSceneObject().SetRotation(Quat::Identity());
}

VELMAR_REGISTER_COMPONENT(MovementStateText);

}  // namespace velmar
