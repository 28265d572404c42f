#pragma once
// The transition screen's cover: it fades in when a transition starts and, on the scene that comes up,
// fades out and hides itself. It runs in real time, since a restart from the continue panel starts it while
// the game is paused.
#include "platform/component.hpp"

namespace velmar {

class TransitionCover : public Component {
public:
    // Starts covering the screen (the loader's "start" trigger).
    void Play();
    bool IsPlaying() const { return m_Playing; }
    // 0 (clear) to 1 (covered).
    float GetCover() const { return m_Cover; }

    bool IsRevealing() const { return m_Revealing; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;

    // Real seconds the cover takes to close (and to open on the next scene).
    float m_CoverSeconds = 0.5f;
    // Starts covered and opens when the scene comes up.
    bool m_RevealOnStart = false;

private:
    Sequence Cover();
    void SetCover(float cover);

    bool m_Playing = false;
    bool m_Revealing = false;
    double m_RevealStart = 0.0;
    float m_Cover = 0.0f;
};

}  // namespace velmar
