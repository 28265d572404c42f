#pragma once
// Lists of modules to lock or unlock by name, and the two components that apply them: a trigger volume
// the hero walks into, and a lock applied once when the level starts.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class CharacterControllerBase;

struct AbilityUnlockItem {
    std::string m_AbilityName;
    bool m_Lock = false;  // true locks the module, false unlocks it

    void Reflect(FieldVisitor& v) {
        v.Field("m_AbilityName", m_AbilityName);
        v.Field("m_Lock", m_Lock);
    }
};

struct AbilityUnlockList {
    std::vector<AbilityUnlockItem> m_List;

    void Reflect(FieldVisitor& v) { v.Field("m_List", m_List); }
};

class AbilityUnlockTrigger : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void Reflect(FieldVisitor& v) override;

    AbilityUnlockList m_List;
    bool m_DisableAfterTriggering = false;
};

class LevelStartAbilityLock : public Component {
public:
    // After every object was created and before the first step runs.
    void OnFirstStep() override;
    // Applies the list now; with the character or its manager missing, one error line and nothing applied.
    void Apply();
    void Reflect(FieldVisitor& v) override;

    AbilityUnlockList m_List;
    Ref<CharacterControllerBase> m_Character;
};

}  // namespace velmar
