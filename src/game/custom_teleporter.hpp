#pragma once
// A teleporter pad: an object (with the pad's tag, or any when the tag is empty) that stands in its volume is
// put on a destination pad, at once, after a delay inside, or when a button goes down. The destination pad
// marks its arrival so it does not send the object straight back; the mark goes when the object leaves.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class AudioSource;

class CustomTeleporter : public Component {
public:
    // Tries to teleport the subject (every frame while a subject is inside, not just arrived, and the pad
    // is powered).
    void Teleport();
    // What trigger enters and exits do, given the collider's object.
    void OnEntered(SceneObject& other);
    void OnLeft(SceneObject& other);

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Level data.
    bool instantTeleport = false;
    bool randomTeleport = false;
    bool buttonTeleport = false;
    // A button element of the subject's PlayerInput of this name (so recorded runs replay), else the
    // device's button of this name.
    std::string buttonName;
    bool delayedTeleport = false;
    float teleportTime = 3.0f;
    // Only objects with this tag are teleported; the empty string accepts every object.
    std::string objectTag = "if empty, any object will tp";
    std::vector<Ref<SceneObject>> destinationPad;
    float teleportationHeightOffset = 1.0f;
    Ref<AudioSource> teleportSound;
    bool teleportPadOn = true;

    // Run-time state.
    float curTeleportTime = 0.0f;
    bool inside = false;
    bool arrived = false;
    Ref<SceneObject> subject;

private:
    bool PassesTagFilter(const SceneObject& o) const;
    bool ButtonWentDown();
    // Puts the subject on a destination pad; false when the pad list gives none to go to.
    bool Go();
    void ClearSubject();

    // The fixed step whose latched press last sent a subject, so a press sends it once.
    uint64_t m_UsedPressStep = 0;
};

}  // namespace velmar
