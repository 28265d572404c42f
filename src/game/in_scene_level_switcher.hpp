#pragma once
// Runs a scene of several short courses (InSceneLevel): puts the character on the start of the current
// course, moves the camera onto it and tells the level objects that a course (re)starts, so movers and
// one-way platforms go back to their start state. The key R, a grid of numbered debug buttons at the top
// right of the screen, and trigger volumes (LevelTransition, RespawnPointSetter) restart or switch courses.
#include <vector>

#include "game/in_scene_level.hpp"
#include "level/level_start_event.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/debug_gui.hpp"

namespace velmar {

class CharacterControllerBase;
class Engine;
class SceneObject;

class InSceneLevelSwitcher : public Component, public DebugGuiDrawer {
public:
    // Raised after every course start; the level objects subscribe while they are enabled.
    static inline LevelStartEvent& OnLevelStart = LevelStartEvent::Shared();
    // The cached switcher: a destroyed one reads as missing, and the next Get() looks again.
    static Ref<InSceneLevelSwitcher> g_InSceneLevelSwitcher;

    // The cached switcher, else the active scene's (then cached), else null.
    static InSceneLevelSwitcher* Get(Engine& a_Engine);

    // Places the character on course a_Index's start and raises OnLevelStart. An index outside the list
    // does nothing.
    void StartLevel(int a_Index);
    // The camera takes the character's x and y and keeps its depth.
    void CorrectCamera();
    // Restarts the current course (callable from scene data).
    void Respawn();
    // The course a restart returns to; an index outside the list is ignored.
    void SetIndex(int a_Index);
    bool IsValidIndex(int a_Index) const;
    int GetCurrentIndex() const { return m_CurrentIndex; }
    // Course a_Index's overlay button, in window pixels from the top-left corner; (0, 0, 0, 0) when there is
    // no grid (fewer than one button per row).
    ScreenRect GetButtonRect(int a_Index, float a_ScreenWidth) const;

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnDebugGui(DebugGui& a_Gui) override;

    // Level data.
    Ref<CharacterControllerBase> m_Character;
    std::vector<Ref<InSceneLevel>> m_Levels;
    // Side of each overlay button (pixels) and buttons per row (at least 1 for a grid).
    int m_ButtonSize = 0;
    int m_ButtonsPerRow = 0;
    Ref<SceneObject> m_Camera;
    // The course to (re)start.
    int m_CurrentIndex = 0;
};

}  // namespace velmar
