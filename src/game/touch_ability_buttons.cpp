/*
 * OnFrame asks IsUnlocked about each listed button and sets the button's active state to the
 * answer, so no unlock event is needed.
 */
#include "game/touch_ability_buttons.hpp"

#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

bool TouchAbilityButtons::IsUnlocked(const AbilityButton& a_Button) const {
    const CharacterControllerBase* character = m_Character.Get();
    // The getter's result needs a cast to reach the lookup by name; with no character or another
    // manager type, every listed button is hidden.
    const auto* manager =
        character ? dynamic_cast<const AbilityModuleManager*>(character->GetAbilityModuleManager()) : nullptr;
    if (!manager) return false;
    for (const std::string& name : a_Button.m_Abilities) {
        const AbilityModule* module = manager->GetModuleWithName(name);
        // Unknown names are skipped, and an empty list falls through to false.
        if (module && !module->IsLocked()) return true;
    }
    return false;
}

void TouchAbilityButtons::OnFrame() {
    for (const AbilityButton& b : m_Buttons) {
        SceneObject* button = b.m_Button.Get();
        if (!button) continue;
        const bool shown = IsUnlocked(b);
        // SetActive is called only on a change, not every frame.
        if (button->IsActiveSelf() != shown) button->SetActive(shown);
    }
}

void TouchAbilityButtons::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Character", m_Character);
    v.Field("m_Buttons", m_Buttons);
}

VELMAR_REGISTER_COMPONENT(TouchAbilityButtons);

}  // namespace velmar
