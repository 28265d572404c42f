#pragma once
// World turning: at a corner the whole level geometry (under the WorldTurner's object) turns about a
// vertical axis through the turn point, carrying the character along, so the path leaving the corner
// becomes the play plane. WorldTurnPoint describes a corner, WorldTurnTrigger starts its turn.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class CharacterControllerBase;

class WorldTurner : public Component {
public:
    static Ref<WorldTurner> worldTurner;

    void StartTurning(Vec3 a_AxisPoint, SceneObject* a_TriggerTransform, float a_Angle, float a_Time);
    void EndTurning();
    // Stops a running turn where it is, without moving the character, and unlocks it (a continue after a
    // death during a turn, before the checkpoint's angle is restored).
    void AbortTurning();
    bool IsRotating() const { return m_IsRotating; }
    SceneObject* GetCharacterObject() const;
    CharacterControllerBase* GetCharacter() const;
    SceneObject* GetAxisTransform() const { return m_AxisTransform.Get(); }
    // The axis's accumulated turn about world up, in degrees (0 to 360).
    float GetAxisAngle() const;
    // Sets the accumulated turn (a checkpoint's angle on continue).
    void SetAxisAngle(float degrees);
    float GetEndRotationY() const { return m_EndRotationY; }
    float GetCurrentAngle() const { return currentAngle; }

    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnDestroy() override;

private:
    double Now() const;

    Ref<CharacterControllerBase> m_Character;
    Ref<SceneObject> m_CharacterAnchor;
    Ref<SceneObject> m_AxisTransform;
    Ref<SceneObject> m_TriggerTransform;
    bool m_IsRotating = false;
    float currentAngle = 0.0f;
    float m_RotationDuration = 0.0f;
    float m_StartRotationY = 0.0f;
    float m_EndRotationY = 0.0f;
    double m_StartTime = 0.0;
};

class WorldTurnPoint : public Component {
public:
    // Starts this corner's turn if the object is the character (and no turn is running).
    void TryTurning(SceneObject& a_Object);
    Vec3 GetLeftDirection() const;
    Vec3 GetRightDirection() const;

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;

    float m_RotationDuration = 0.6f;
    float m_LeftAngle = 0.0f;
    float m_RightAngle = 0.0f;

private:
    Ref<WorldTurner> m_WorldTurner;
};

class WorldTurnTrigger : public Component {
public:
    // What a trigger enter does, given the entering collider's object.
    void OnEntered(SceneObject& other);
    void OnTriggerEnter(Collider& other) override;

    void Reflect(FieldVisitor& v) override;

    Ref<WorldTurnPoint> m_ActualTurnPoint;
};

}  // namespace velmar
