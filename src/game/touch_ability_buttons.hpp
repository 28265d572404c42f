#pragma once
// The on-screen buttons that belong to an ability (sprint, dash, let go): each is shown only while the hero
// has one of its modules unlocked, checked every frame, so a level's locks hide it and a shrine's unlock
// brings it back. Buttons not listed (the arrows, jump) are left as the controls show them.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/scene.hpp"

namespace velmar {

class CharacterControllerBase;

struct AbilityButton {
    Ref<SceneObject> m_Button;
    // Module names; any one of them unlocked shows the button.
    std::vector<std::string> m_Abilities;

    void Reflect(FieldVisitor& v) {
        v.Field("m_Button", m_Button);
        v.Field("m_Abilities", m_Abilities);
    }
};

class TouchAbilityButtons : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    // Every rendered frame, also while the game is paused.
    void OnFrame() override;

    // True while one of the listed modules exists on the hero and is not locked.
    bool IsUnlocked(const AbilityButton& a_Button) const;

    // Level data.
    Ref<CharacterControllerBase> m_Character;
    std::vector<AbilityButton> m_Buttons;
};

}  // namespace velmar
