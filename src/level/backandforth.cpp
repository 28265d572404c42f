#include "level/backandforth.hpp"

#include "level/mover_pose.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void backandforth::OnFixedStep() {
    if (dead) return;
    SceneObject& object = GetSceneObject();
    SetMoverLocalPosition(object, back + (forth - back) * Clamp01(phase));
    const float change = GetEngine().GetClock().GetFixedStepF() * speed * phaseDirection;
    phase += change;
    // Turn back only when the phase moves outward past an end. A phase that starts beyond an end while
    // already moving inward, or one that does not move, must not turn about every step.
    const bool pastForth = phase >= 1.0f && change > 0.0f;
    const bool pastBack = phase <= 0.0f && change < 0.0f;
    if (!pastForth && !pastBack) return;
    phaseDirection = -phaseDirection;
    if (flip) RotateMoverAboutOwnAxis(object, Vec3::Up(), 180.0f);
}

void backandforth::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("back", back);
    v.Field("forth", forth);
    v.Field("phase", phase);
    v.Field("speed", speed);
    v.Field("phaseDirection", phaseDirection);
    v.Field("dead", dead);
    v.Field("flip", flip);
}

VELMAR_REGISTER_COMPONENT(backandforth);

}  // namespace velmar
