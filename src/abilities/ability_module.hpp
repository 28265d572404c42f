#pragma once
// An ability module: a movement ability with a priority, a name, a test whether it applies now and a
// per-step movement that replaces the controller's default movement while it runs. The manager owns one
// copy of each configured module per character and drives all of this; modules never step themselves.
#include <string>
#include <string_view>

#include "character/sprite_state.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class ButtonInput;
class CharacterControllerBase;
class ControlledCollider;
class DirectionInput;
class PlayerInput;

class AbilityModule : public Component {
public:
    // Links the module to its character and resets its per-use state.
    virtual void InitModule(CharacterControllerBase* a_CharacterControllerBase);
    // Clears per-use state (counters, cooldowns, fuel); derived modules call the base first.
    virtual void ResetState();
    virtual void StartModuleImpl() {}
    virtual void EndModuleImpl() {}
    // The module's movement for one step; as a rule it ends by handing a velocity to the collider.
    virtual void FixedUpdateModule() {}
    virtual void InactiveUpdateModule() {}
    // Registers the point by which a moving thing the module holds carries the character.
    virtual void PlaceMovingColPoint() {}
    virtual bool IsApplicable() { return false; }
    virtual bool CanEnd() { return true; }
    virtual SpriteState GetSpriteState() const { return m_ModuleName; }
    virtual Vec2 GetCurrentVisualUp() const { return Vec2::Up(); }

    bool IsLocked() const { return m_IsLocked; }
    bool GetIsActive() const { return m_IsActive; }
    int GetPriority() const { return m_Priority; }
    const std::string& GetName() const { return m_ModuleName; }
    // Unlocking resets the module, except while it is the running one: wiping a module in use would
    // freeze the hero mid-move (on a zipline, a ladder).
    void SetLocked(bool a_Locked);
    void StartModule();
    void EndModule();

    // The character's named inputs, asked every time they are needed (never kept). With the character or its
    // input missing: one error line naming this module, and false / null.
    bool DoesInputExist(std::string_view a_Name) const;
    DirectionInput* GetDirInput(std::string_view a_Name) const;
    ButtonInput* GetButtonInput(std::string_view a_Name) const;

    CharacterControllerBase* GetCharacterController() const;
    ControlledCollider* GetControlledCollider() const;

    void Reflect(FieldVisitor& v) override;

    // Level data.
    int m_Priority = 0;
    std::string m_ModuleName;

protected:
    // For one-shot actions (a dash, a double jump): true once per use, at the module's first step after
    // it started. The action is taken there and not in StartModuleImpl, so a module started by the
    // after-move selection acts in the next step, and one that the next selection drops spends nothing.
    bool ConsumeStartAction();
    // A module that lets go by itself inside its own step (a jump off a ladder) calls this; the manager
    // then drops it as the current module so a later use goes through a normal start.
    void EndSelf() { m_IsActive = false; }

private:
    friend class AbilityModuleManager;

    PlayerInput* FindPlayerInput() const;

    bool m_IsActive = false;
    bool m_IsLocked = false;
    bool m_StartActionPending = false;
    Ref<CharacterControllerBase> m_CharacterControllerBase;
    Ref<ControlledCollider> m_ControlledColliderBase;
};

}  // namespace velmar
