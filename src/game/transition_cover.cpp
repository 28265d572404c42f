/*
 * Moves the alpha of the object's Graphic between clear and covered by elapsed real time. Play
 * runs a sequence that raises the cover; OnFirstStep starts from full cover and lets OnFrame lower
 * it, unless Play came first.
 */
#include "game/transition_cover.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/ui/graphic.hpp"

namespace velmar {

void TransitionCover::Play() {
    // A restart must end the older sequence, and the reveal too, or they would write the same
    // alpha and OnFrame could deactivate the object.
    StopAllSequences();
    m_Revealing = false;
    SetCover(0.0f);
    m_Playing = true;
    StartSequence(Cover());
}

void TransitionCover::Reflect(FieldVisitor& v) {
    v.Field("m_CoverSeconds", m_CoverSeconds);
    v.Field("m_RevealOnStart", m_RevealOnStart);
}

void TransitionCover::OnFirstStep() {
    if (!m_RevealOnStart || m_Playing) return;
    m_Revealing = true;
    m_RevealStart = GetEngine().GetClock().GetRealTime();
    SetCover(1.0f);
}

void TransitionCover::OnFrame() {
    if (!m_Revealing) return;
    const double elapsed = GetEngine().GetClock().GetRealTime() - m_RevealStart;
    // A duration of 0 opens at once and avoids the division; with 0.5, an elapsed 0.2 gives open
    // 0.4 and cover 0.6.
    const float open =
        m_CoverSeconds > 0.0f ? std::min(1.0f, static_cast<float>(elapsed / m_CoverSeconds)) : 1.0f;
    SetCover(1.0f - open);
    if (open >= 1.0f) {
        m_Revealing = false;
        GetSceneObject().SetActive(false);
    }
}

void TransitionCover::SetCover(float cover) {
    m_Cover = cover;
    if (Graphic* image = GetSceneObject().GetComponent<Graphic>()) image->m_Color.a = cover;
}

Sequence TransitionCover::Cover() {
    const double start = GetEngine().GetClock().GetRealTime();
    while (m_Cover < 1.0f) {
        co_await NextFrame{};
        const double elapsed = GetEngine().GetClock().GetRealTime() - start;
        SetCover(m_CoverSeconds > 0.0f ? std::min(1.0f, static_cast<float>(elapsed / m_CoverSeconds)) : 1.0f);
    }
    m_Playing = false;
}

VELMAR_REGISTER_COMPONENT(TransitionCover);

}  // namespace velmar
