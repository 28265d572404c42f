#include "game/level_transition.hpp"

#include "game/in_scene_level_switcher.hpp"
#include "platform/registry.hpp"

namespace velmar {

void LevelTransition::OnTriggerEnter(Collider& /*a_Other*/) {
    InSceneLevelSwitcher* switcher = InSceneLevelSwitcher::Get(GetEngine());
    // A course that is not in the list is no switch at all.
    if (!switcher || !switcher->IsValidIndex(m_Index)) return;
    switcher->SetIndex(m_Index);
    switcher->StartLevel(switcher->GetCurrentIndex());
    switcher->CorrectCamera();
}

void LevelTransition::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Index", m_Index);
}

VELMAR_REGISTER_COMPONENT(LevelTransition);

}  // namespace velmar
