/*
 * Samples a rope in physics steps and draws a blend of the last two sample sets in frames.
 * OnFixedStep moves the newest samples to m_PositionsT0 and refills m_PositionsT1; OnFrame reads
 * both and passes the result to the line. Both sets must have the same size to be blended, and
 * empty sets mean nothing is drawn.
 */
#include "level/zipline_renderer.hpp"

#include "level/zipline.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"

namespace velmar {

bool ZiplineRenderer::CanSample() const {
    const Zipline* rope = m_Zipline.Get();
    return rope && rope->IsComplete() && m_Subdivisions >= 2;
}

// Call only after CanSample: it dereferences the rope and divides by n - 1. With 5 subdivisions u
// runs through 0, 0.25, 0.5, 0.75 and 1, so both ends are included.
void ZiplineRenderer::Sample(std::vector<Vec3>& o_Positions) const {
    const Zipline* rope = m_Zipline.Get();
    const int n = m_Subdivisions;
    o_Positions.resize(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(n - 1);
        o_Positions[static_cast<size_t>(j)] = rope->GetPositionAtUnitLength(u);
    }
}

void ZiplineRenderer::UpdateRenderPositions(const std::vector<Vec3>& a_Positions) {
    LineRenderer* line = m_Renderer.Get();
    if (!line) return;
    line->SetPositionCount(static_cast<int>(a_Positions.size()));
    for (size_t i = 0; i < a_Positions.size(); ++i) line->SetPosition(static_cast<int>(i), a_Positions[i]);
}

void ZiplineRenderer::DrawNothing() {
    m_PositionsT0.clear();
    m_PositionsT1.clear();
    UpdateRenderPositions(m_PositionsT1);
}

void ZiplineRenderer::OnCreate() {
    if (!CanSample()) {
        DrawNothing();
        return;
    }
    Sample(m_PositionsT1);
    // Equal sets keep the line still until the first step brings new samples.
    m_PositionsT0 = m_PositionsT1;
    UpdateRenderPositions(m_PositionsT1);
}

void ZiplineRenderer::OnFixedStep() {
    if (!CanSample()) {
        // Empty samples show that the line was already cleared, so this happens once rather than
        // at every step.
        if (!m_PositionsT1.empty()) DrawNothing();
        return;
    }
    // After a clear or a change of m_Subdivisions the old samples do not match in number. Sampling
    // first gives m_PositionsT0 a full set of the right size.
    if (m_PositionsT1.size() != static_cast<size_t>(m_Subdivisions)) Sample(m_PositionsT1);
    m_PositionsT0 = m_PositionsT1;
    Sample(m_PositionsT1);
}

void ZiplineRenderer::OnFrame() {
    if (m_PositionsT1.empty() || m_PositionsT0.size() != m_PositionsT1.size()) return;
    const Clock& clock = GetEngine().GetClock();
    // The share of a step passed since the latest one: 0.005 s into a step of 0.02 s gives 0.25, a
    // quarter of the way from the older samples to the newer.
    const float a =
        Clamp01(static_cast<float>((clock.GetFrameTime() - clock.GetFixedTime()) / clock.GetFixedStep()));
    m_Drawn.resize(m_PositionsT0.size());
    for (size_t j = 0; j < m_PositionsT0.size(); ++j)
        m_Drawn[j] = m_PositionsT0[j] + (m_PositionsT1[j] - m_PositionsT0[j]) * a;
    UpdateRenderPositions(m_Drawn);
}

void ZiplineRenderer::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Renderer", m_Renderer);
    v.Field("m_Zipline", m_Zipline);
    v.Field("m_Subdivisions", m_Subdivisions);
}

VELMAR_REGISTER_COMPONENT(ZiplineRenderer);

}  // namespace velmar
