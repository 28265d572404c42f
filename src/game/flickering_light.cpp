/*
 * The first step records the light's start values, converts the level data to per-tick factors and
 * fills mainLoop with the ticks to run. OnFrame gathers frame time and spends it on those ticks.
 * IntensityAndRange draws targets and moves the light towards them, and the range alone decides
 * when a new round begins. It tells Position so through setNewTargets, which makes the order of
 * the two ticks matter.
 */
#include "game/flickering_light.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"

namespace velmar {

namespace {
constexpr float kTickSeconds = 0.02f;
constexpr float kScaleFactor = 0.1f;
// An authored speed of 1 becomes 0.02, so covering the full way to a target takes 50 ticks; a
// speed of 5 takes 10.
constexpr float kSpeedFactor = 0.02f;
// The range counts as arrived this close to its target, times the scale.
constexpr float kArrivalPerScale = 5.0f;

// One step of `delta` from `current` towards `target`, stopping at the target when the step reaches or
// passes it. `arrived` tells whether it did.
float StepToward(float current, float target, float delta, bool& arrived) {
    // From 1.0 to 2.0 in steps of 0.4 this gives 1.4, 1.8 and then 2.0, as 2.2 would pass the
    // target. A zero step away from the target holds the value and does not count as arrived.
    const float next = current + delta;
    arrived = (delta > 0.0f && next >= target) || (delta < 0.0f && next <= target) ||
              (delta == 0.0f && current == target);
    return arrived ? target : next;
}

// A light's own random numbers, so flickering never shifts the game's seeded sequence.
uint64_t SeedFor(const SceneObject& o) {
    uint64_t h = 1469598103934665603ull;
    for (const std::string* s : {&o.GetFileId(), &o.GetName()}) {
        // The cast keeps bytes above 0x7F from being sign-extended into the upper bits of the
        // hash.
        for (const char c : *s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}
}  // namespace

void FlickeringLight::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("scale", scale);
    v.Field("speed", speed);
    v.Field("MakeSourceStationary", MakeSourceStationary);
    v.Field("positionOffset", positionOffset);
}

void FlickeringLight::OnFirstStep() {
    // Once per life: the scaling below must never compound, nor the ticks be registered twice.
    if (m_Started) return;
    m_Started = true;
    SceneObject& self = GetSceneObject();
    Light* light = GetComponent<Light>();
    if (!light) {
        Log::Error("FlickeringLight on \"" + self.GetName() + "\": the object has no Light");
        return;
    }
    m_Random.Seed(SeedFor(self));
    lighting = light;
    intensityOrigin = light->m_Intensity;
    rangeOrigin = light->m_Range;
    positionOrigin = self.GetLocalPosition();
    m_PositionTarget = positionOrigin;
    setNewTargets = true;
    scale *= kScaleFactor;
    speed *= kSpeedFactor;
    // A negative speed would point every step away from its target, so no target could be reached.
    if (speed < 0.0f) {
        Log::Error("FlickeringLight on \"" + self.GetName() +
                   "\": speed must not be negative; the light holds");
        speed = 0.0f;
    }
    intensityOffset = light->m_Intensity * scale;
    rangeOffset = light->m_Range * scale;
    // Uses the already reduced scale: an authored scale of 1 and offset of 2 give 0.1 * 0.1 * 2 =
    // 0.02 units.
    positionOffset = scale * kScaleFactor * positionOffset;
    mainLoop.push_back(&FlickeringLight::IntensityAndRange);
    if (!MakeSourceStationary) mainLoop.push_back(&FlickeringLight::Position);
}

void FlickeringLight::OnFrame() {
    // Tested before this frame's time is added, and once per frame: after a 0.05 s frame the next
    // one ticks once and carries 0.03 over. Without a Light, mainLoop is empty and nothing moves.
    if (deltaSum >= kTickSeconds) {
        for (const Tick tick : mainLoop) (this->*tick)();
        deltaSum -= kTickSeconds;
    }
    deltaSum += static_cast<float>(GetEngine().GetClock().GetFrameDelta());
}

void FlickeringLight::IntensityAndRange() {
    Light* light = lighting.Get();
    if (!light) return;
    if (setNewTargets) {
        m_IntensityTarget = intensityOrigin + m_Random.Range(-intensityOffset, intensityOffset);
        // The step is fixed when the target is drawn, so the approach is even instead of slowing
        // down near the end.
        intensityDelta = (m_IntensityTarget - light->m_Intensity) * speed;
        rangeTarget = rangeOrigin + m_Random.Range(-rangeOffset, rangeOffset);
        rangeDelta = (rangeTarget - light->m_Range) * speed;
        setNewTargets = false;
    }
    bool intensityArrived = false;
    bool rangeArrived = false;
    const float intensity =
        StepToward(light->m_Intensity, m_IntensityTarget, intensityDelta, intensityArrived);
    const float range = StepToward(light->m_Range, rangeTarget, rangeDelta, rangeArrived);
    // With no step left, the intensity rests at its target until the range ends the round.
    if (intensityArrived) intensityDelta = 0.0f;
    // A large scale can put targets below zero; a light never shines negatively.
    light->m_Intensity = std::max(intensity, 0.0f);
    light->m_Range = std::max(range, 0.0f);
    // With an authored scale of 1 the margin is 0.1 * 5 = 0.5, so a range of 10.4 heading for 10.8
    // already ends the round.
    if (rangeArrived || std::fabs(range - rangeTarget) < scale * kArrivalPerScale) setNewTargets = true;
}

void FlickeringLight::Position() {
    SceneObject& self = GetSceneObject();
    const Vec3 now = self.GetLocalPosition();
    // Runs after IntensityAndRange, which has cleared the flag unless the range arrived in this
    // very tick. The position therefore gets its new target one tick before the light does, and
    // stays at its origin until the first round ends.
    if (setNewTargets) {
        const Vec3 d =
            Vec3(m_Random.Range(-1.0f, 1.0f), m_Random.Range(-1.0f, 1.0f), m_Random.Range(-1.0f, 1.0f))
                .Normalized();
        m_PositionTarget = positionOrigin + d * positionOffset;
        positionDelta = (m_PositionTarget - now) * speed;
    }
    // Required by StepToward but not read: the position does not decide when targets change.
    bool arrived = false;
    const Vec3 next{StepToward(now.x, m_PositionTarget.x, positionDelta.x, arrived),
                    StepToward(now.y, m_PositionTarget.y, positionDelta.y, arrived),
                    StepToward(now.z, m_PositionTarget.z, positionDelta.z, arrived)};
    if (Differ(next, now)) self.SetLocalPosition(next);
}

VELMAR_REGISTER_COMPONENT(FlickeringLight);

}  // namespace velmar
