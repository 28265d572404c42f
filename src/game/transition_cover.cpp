#include "game/transition_cover.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void TransitionCover::Play() {
    StopAllSequences();
    m_Cover = 0.0f;
    m_Playing = true;
    StartSequence(Cover());
}

void TransitionCover::Reflect(FieldVisitor& v) { v.Field("m_CoverSeconds", m_CoverSeconds); }

Sequence TransitionCover::Cover() {
    const double start = GetEngine().GetClock().GetRealTime();
    while (m_Cover < 1.0f) {
        co_await NextFrame{};
        const double elapsed = GetEngine().GetClock().GetRealTime() - start;
        m_Cover = m_CoverSeconds > 0.0f ? std::min(1.0f, static_cast<float>(elapsed / m_CoverSeconds)) : 1.0f;
    }
    m_Playing = false;
}

VELMAR_REGISTER_COMPONENT(TransitionCover);

}  // namespace velmar
