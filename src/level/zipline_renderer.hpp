#pragma once
// Draws a zipline as a line through m_Subdivisions points sampled along it, and smooths it between physics
// steps: each step keeps the samples of the step before and takes new ones, each frame draws the samples
// interpolated between the two, so the line trails the simulation by up to one step. A renderer with no
// zipline, an incomplete one, or fewer than 2 subdivisions draws nothing.
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class LineRenderer;
class Zipline;

class ZiplineRenderer : public Component {
public:
    // Gives the line as many points as a_Positions holds (when there is a line).
    void UpdateRenderPositions(const std::vector<Vec3>& a_Positions);

    StepPhase GetStepPhase() const override { return StepPhase::Readers; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnFrame() override;
    void Reflect(FieldVisitor& v) override;

    const std::vector<Vec3>& GetPositionsT0() const { return m_PositionsT0; }
    const std::vector<Vec3>& GetPositionsT1() const { return m_PositionsT1; }

    // Level data.
    Ref<LineRenderer> m_Renderer;
    Ref<Zipline> m_Zipline;
    // Sample points along the rope; at least 2 to draw anything.
    int m_Subdivisions = 2;

private:
    // The rope can be sampled: it exists, is complete, and there are at least 2 samples to take.
    bool CanSample() const;
    void Sample(std::vector<Vec3>& o_Positions) const;
    void DrawNothing();

    // Run-time state: the samples of the latest step and of the one before.
    std::vector<Vec3> m_PositionsT1;
    std::vector<Vec3> m_PositionsT0;
    std::vector<Vec3> m_Drawn;
};

}  // namespace velmar
