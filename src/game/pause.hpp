#pragma once
// Pausing and resuming play by the global time scale. Each call changes only the one state it expects:
// pausing needs normal play (1), resuming a full stop (0).
#include "platform/component.hpp"

namespace velmar {

class Selectable;

class Pause : public Component {
public:
    void Pausing();
    void UnPause();
};

// The pause menu of a level. The "Pause" button (Escape, P, the pad's Start), the HUD's pause button or the
// application losing focus opens it and pauses the game; its Resume button (or "Pause" again) closes it and
// resumes. It opens only over normal play, never over the continue panel, a death pause or a scene change,
// so its resume can never lift another pause and the continue panel's advert cannot be skipped through it.
class PauseMenu : public Component {
public:
    void Open();
    void Resume();
    bool IsOpen() const { return m_Open; }
    // Whether the menu may open now.
    bool CanOpen() const;

    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;
    void OnApplicationPause(bool paused) override;

    Ref<Pause> pause;
    // Shown while the menu is open.
    Ref<SceneObject> panel;
    // Takes the keyboard and controller focus when the menu opens.
    Ref<Selectable> firstSelected;

private:
    bool m_Open = false;
    uint64_t m_ReadState = 0;  // the input device state whose "Pause" press was read last
};

}  // namespace velmar
