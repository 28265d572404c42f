#pragma once
// Two small ability modules for the framework's tests: a scripted one whose applicability, end permission
// and movement the test sets, and a dash that acts once per use.
#include <string>
#include <vector>

#include "abilities/ability_module.hpp"
#include "abilities/grounded_controller_ability_module.hpp"
#include "platform/handle.hpp"

namespace velmar {

class SceneObject;

// Where the modules write what happened to them ("A:start", "A:step", ...), when a test listens.
std::vector<std::string>*& ModuleEventLog();

class ScriptedTestModule : public AbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void InactiveUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    bool CanEnd() override;
    void Reflect(FieldVisitor& v) override;

    // Set by the test.
    bool m_Applicable = false;
    bool m_ApplicableWhenGrounded = false;  // applicable exactly while the collider is grounded
    bool m_CanEnd = true;
    Vec2 m_MoveVelocity;  // handed to the collider each step it runs
    bool m_Moves = false;
    int m_EndSelfAfterSteps = 0;    // > 0: lets go by itself in its own step after this many steps
    Ref<SceneObject> m_HoldObject;  // when set, the point it holds (carried by that object)
    Vec3 m_HoldOffset;

    // Per-use state, cleared by ResetState.
    int m_StepsThisUse = 0;
    int m_ResetCount = 0;

private:
    void Note(const std::string& what) const;
};

// Acts once per use: spends a charge and adds a burst of speed in its first step after starting.
class DashTestModule : public AbilityModule {
public:
    void ResetState() override;
    void FixedUpdateModule() override;
    bool IsApplicable() override;
    void Reflect(FieldVisitor& v) override;

    int m_MaxCharges = 1;
    float m_DashSpeed = 10.0f;
    int m_DashSteps = 3;

    bool m_Wanted = false;
    int m_Charges = 0;
    int m_StepsThisUse = 0;
    uint64_t m_ActedAtStep = 0;  // fixed step count when the burst was given; 0 never
};

// Does nothing; shows what a game module sees of its character.
class GroundedTestModule : public GroundedControllerAbilityModule {};

}  // namespace velmar
