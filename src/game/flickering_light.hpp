#pragma once
// A light that flickers: at every tick (at most one per frame, 50 a second) its intensity and range step
// towards random targets around their start values, a fixed share of the way found when the targets were
// drawn; once the range reaches its target, new targets are drawn. Unless the source is stationary, the light
// also jitters about its start position the same way.
#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/random.hpp"

namespace velmar {

class Light;

class FlickeringLight : public Component {
public:
    using Tick = void (FlickeringLight::*)();
    // The tick operations.
    void IntensityAndRange();
    void Position();
    float GetIntensityTarget() const { return m_IntensityTarget; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    // Level data. `scale` is multiplied by 0.1 and `speed` by 0.02 when the light starts: `speed` then is
    // the share of the way to a target covered per tick.
    float scale = 0.0f;
    float speed = 0.0f;
    bool MakeSourceStationary = false;
    float positionOffset = 0.0f;

    // Run-time state, set when the light starts.
    std::vector<Tick> mainLoop;
    Ref<Light> lighting;
    float intensityOrigin = 0.0f;
    float intensityOffset = 0.0f;
    float intensityDelta = 0.0f;
    float rangeOrigin = 0.0f;
    float rangeOffset = 0.0f;
    float rangeTarget = 0.0f;
    float rangeDelta = 0.0f;
    // In the parent's frame, so a light under the turning world stays with it.
    Vec3 positionOrigin;
    Vec3 positionDelta;
    bool setNewTargets = false;
    float deltaSum = 0.0f;

private:
    float m_IntensityTarget = 0.0f;
    Vec3 m_PositionTarget;
    bool m_Started = false;
    Random m_Random;
};

}  // namespace velmar
