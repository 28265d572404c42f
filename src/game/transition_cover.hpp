#pragma once
// The transition screen's covering animation. It runs in real time, since a restart from the continue
// panel starts it while the game is paused.
#include "platform/component.hpp"

namespace velmar {

class TransitionCover : public Component {
public:
    // Starts covering the screen (the loader's "start" trigger).
    void Play();
    bool IsPlaying() const { return m_Playing; }
    // 0 (clear) to 1 (covered).
    float GetCover() const { return m_Cover; }

    void Reflect(FieldVisitor& v) override;

    // Real seconds the cover takes to close.
    float m_CoverSeconds = 0.5f;

private:
    Sequence Cover();

    bool m_Playing = false;
    float m_Cover = 0.0f;
};

}  // namespace velmar
