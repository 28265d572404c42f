#pragma once
// A trigger volume that throws the hero along a fixed arc to a goal object in another play plane: a straight
// line from where the hero entered to the goal, lifted by a half sine wave of m_LaunchHeight, flown in
// m_Duration seconds with the hero's movement locked. The flight is stepped in the physics step (so a replay
// flies the same whatever the frame rate) and ends with the hero exactly at the goal.
//
// While a flight runs, entering this or any other launch volume starts nothing: a goal inside another launch
// volume lands there without being thrown on, and two volumes whose goals lie in each other cannot throw the
// hero back and forth. A death or a respawn during the flight ends it where it is, with nothing placed.
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class CharacterControllerBase;

class PlaneLaunchTrigger : public Component {
public:
    void StartLaunch();
    // Ends the flight at the goal.
    void EndLaunch();
    bool IsLaunching() const { return m_IsLaunching; }
    // Whether any launch volume of the scene is flying the hero now.
    static bool IsAnyLaunching(Scene& a_Scene);

    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnTriggerEnter(Collider& other) override;
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& a_Other);
    void Reflect(FieldVisitor& v) override;

    // Level data.
    Ref<SceneObject> m_Goal;
    // Seconds of flight.
    float m_Duration = 0.0f;
    // Units: the arc's top above the straight line from start to goal.
    float m_LaunchHeight = 0.0f;
    bool m_ResetVelocityAfterLaunch = false;

private:
    double Now() const;
    // Ends the flight where it is: unlocked, nothing placed.
    void CancelLaunch();

    // Found once, when the volume is created.
    Ref<CharacterControllerBase> m_Character;
    // Run-time state.
    double m_StartTime = 0.0;
    bool m_IsLaunching = false;
    Vec3 m_CharacterStartPosition;
    uint64_t m_SpawnCountAtStart = 0;
};

// pi as the arc's half sine wave takes it.
inline constexpr float kLaunchPi = 3.1415927f;

}  // namespace velmar
