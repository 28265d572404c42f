/*
 * Trigger enters and exits choose one subject for the pad, and OnFrame calls Teleport while that
 * subject is inside, the pad is on and arrived is not set. Teleport applies the pad's mode, and Go
 * moves the subject to a listed pad's object. The pads work together through arrived: Go sets it
 * on the destination before the move, so that pad holds the newcomer, and the newcomer's exit
 * there clears it.
 */
#include "game/custom_teleporter.hpp"

#include "input/player_input.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

void CustomTeleporter::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("instantTeleport", instantTeleport);
    v.Field("randomTeleport", randomTeleport);
    v.Field("buttonTeleport", buttonTeleport);
    v.Field("buttonName", buttonName);
    v.Field("delayedTeleport", delayedTeleport);
    v.Field("teleportTime", teleportTime);
    v.Field("objectTag", objectTag);
    v.Field("destinationPad", destinationPad);
    v.Field("teleportationHeightOffset", teleportationHeightOffset);
    v.Field("teleportSound", teleportSound);
    v.Field("teleportPadOn", teleportPadOn);
}

void CustomTeleporter::OnFirstStep() { curTeleportTime = teleportTime; }

bool CustomTeleporter::PassesTagFilter(const SceneObject& o) const {
    return objectTag.empty() || o.CompareTag(objectTag);
}

void CustomTeleporter::OnEntered(SceneObject& other) {
    if (!PassesTagFilter(other)) return;
    subject = &other;
    inside = true;
    // Sending by button needs a new press, so a subject that has just arrived may be sent on
    // without walking out first.
    if (buttonTeleport) arrived = false;
}

void CustomTeleporter::OnLeft(SceneObject& other) {
    if (!PassesTagFilter(other)) return;
    // Only the subject leaving ends its stay: another object walking out must not cancel it.
    if (subject.Get() != &other) return;
    // The pad a subject was sent from has already dropped it in Go, so its late exit stops at the
    // test above; this runs for a subject that walks out.
    ClearSubject();
    arrived = false;
}

// Leaves arrived alone, since Go may have just set it on this same pad when the list names it;
// OnLeft and OnFrame clear it themselves.
void CustomTeleporter::ClearSubject() {
    inside = false;
    curTeleportTime = teleportTime;
    subject.Reset();
}

void CustomTeleporter::OnFrame() {
    if (!inside) return;
    // A subject destroyed while inside leaves no exit behind: the pad is empty again.
    if (!subject) {
        ClearSubject();
        arrived = false;
        return;
    }
    if (!arrived && teleportPadOn) Teleport();
}

// One mode acts per call: with several flags set, instant wins over delayed and delayed over
// button.
void CustomTeleporter::Teleport() {
    if (instantTeleport) {
        Go();
    } else if (delayedTeleport) {
        curTeleportTime -= static_cast<float>(GetEngine().GetClock().GetFrameDelta());
        if (curTeleportTime <= 0.0f) {
            // This matters when Go fails: with a teleportTime of 3 the next try comes after
            // another 3 seconds, not on the next frame.
            curTeleportTime = teleportTime;
            Go();
        }
    } else if (buttonTeleport) {
        if (ButtonWentDown()) Go();
    }
}

bool CustomTeleporter::ButtonWentDown() {
    SceneObject* who = subject.Get();
    PlayerInput* input = who ? who->GetComponent<PlayerInput>() : nullptr;
    if (input && input->DoesInputExist(buttonName)) {
        // The latched press holds until the next step: frames in between must not use it again.
        const ButtonInput* button = input->GetButton(buttonName);
        const uint64_t step = GetEngine().GetClock().GetStepCount();
        if (!button || !button->m_WasJustPressed || step == m_UsedPressStep) return false;
        m_UsedPressStep = step;
        return true;
    }
    // Reached only when the subject has no PlayerInput or it lacks this button; otherwise the
    // answer above is final.
    const InputDevice* device = FindInputDevice(GetEngine());
    return device && device->GetButtonDown(buttonName);
}

bool CustomTeleporter::Go() {
    SceneObject* who = subject.Get();
    if (!who || destinationPad.empty()) return false;
    const size_t i =
        randomTeleport
            ? static_cast<size_t>(GetEngine().GetRandom().Range(0, static_cast<int>(destinationPad.size())))
            : 0;
    SceneObject* destination = destinationPad[i].Get();
    CustomTeleporter* pad = destination ? destination->GetComponent<CustomTeleporter>() : nullptr;
    // A destination without a CustomTeleporter is refused before anything is marked or moved.
    if (!pad) return false;
    pad->arrived = true;
    who->SetPosition(destination->GetPosition() + Vec3{0.0f, teleportationHeightOffset, 0.0f});
    if (AudioSource* sound = teleportSound.Get()) sound->Play();
    // The subject is gone from here: an instant pad must not send it again before its exit is reported.
    ClearSubject();
    return true;
}

void CustomTeleporter::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }
void CustomTeleporter::OnTriggerExit(Collider& other) { OnLeft(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(CustomTeleporter);
VELMAR_REGISTER_METHOD(CustomTeleporter, Teleport);

}  // namespace velmar
