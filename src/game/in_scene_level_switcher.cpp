/*
 * Starts courses within one scene and brings the camera to the character. The first step, the R
 * key and the debug buttons all go through StartLevel, which places the character, records the
 * index and then raises OnLevelStart. CorrectCamera follows as a separate call, since it reads the
 * position StartLevel has just set. Get shares one cached switcher, which OnDestroy clears.
 */
#include "game/in_scene_level_switcher.hpp"

#include <string>

#include "character/character_controller_base.hpp"
#include "platform/class_wide.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

Ref<InSceneLevelSwitcher> InSceneLevelSwitcher::g_InSceneLevelSwitcher;
VELMAR_CLASS_WIDE_FIELD(InSceneLevelSwitcher::g_InSceneLevelSwitcher);

InSceneLevelSwitcher* InSceneLevelSwitcher::Get(Engine& a_Engine) {
    // Another engine's switcher is not this one's.
    InSceneLevelSwitcher* cached = g_InSceneLevelSwitcher.Get();
    if (cached && &cached->GetEngine() == &a_Engine) return cached;
    InSceneLevelSwitcher* found = a_Engine.GetActiveScene().FindComponent<InSceneLevelSwitcher>();
    // A failed search stores null, which also replaces another engine's switcher.
    g_InSceneLevelSwitcher = found;
    return found;
}

bool InSceneLevelSwitcher::IsValidIndex(int a_Index) const {
    return a_Index >= 0 && a_Index < static_cast<int>(m_Levels.size());
}

void InSceneLevelSwitcher::StartLevel(int a_Index) {
    if (!IsValidIndex(a_Index)) return;
    const InSceneLevel* level = m_Levels[static_cast<size_t>(a_Index)].Get();
    const SceneObject* start = level ? level->m_StartPoint.Get() : nullptr;
    CharacterControllerBase* character = m_Character.Get();
    // A missing character or start skips only the move: the index is still taken and the event
    // still raised.
    if (character && start) character->SpawnAndResetAtPosition(start->GetPosition());
    m_CurrentIndex = a_Index;
    if (OnLevelStart.HasListeners()) OnLevelStart.Invoke(&GetEngine());
}

void InSceneLevelSwitcher::CorrectCamera() {
    const CharacterControllerBase* character = m_Character.Get();
    SceneObject* camera = m_Camera.Get();
    if (!character || !camera) return;
    const Vec3 c = character->GetSceneObject().GetPosition();
    const Vec3 k = camera->GetPosition();
    camera->SetPosition({c.x, c.y, k.z});
}

void InSceneLevelSwitcher::Respawn() {
    StartLevel(m_CurrentIndex);
    CorrectCamera();
}

// Moves nothing now: the index counts at the next Respawn.
void InSceneLevelSwitcher::SetIndex(int a_Index) {
    if (IsValidIndex(a_Index)) m_CurrentIndex = a_Index;
}

// The grid is flush with the right edge, and its columns count from the left. With a width of 800,
// size 50 and 4 per row, index 5 is row 1, column 1: x = 800 - 3 * 50 = 650, y = 50.
ScreenRect InSceneLevelSwitcher::GetButtonRect(int a_Index, float a_ScreenWidth) const {
    if (m_ButtonsPerRow < 1 || a_Index < 0) return {};
    const int row = a_Index / m_ButtonsPerRow;
    const int column = a_Index - row * m_ButtonsPerRow;
    const float size = static_cast<float>(m_ButtonSize);
    return {a_ScreenWidth - static_cast<float>(m_ButtonsPerRow - column) * size,
            static_cast<float>(row) * size, size, size};
}

// Starts at course 0 whatever index the scene data holds.
void InSceneLevelSwitcher::OnFirstStep() {
    StartLevel(0);
    CorrectCamera();
}

void InSceneLevelSwitcher::OnFrame() {
    const InputDevice* input = FindInputDevice(GetEngine());
    if (input && input->GetKeyDown("R")) Respawn();
}

// Another switcher may be cached by now, so the cache is cleared only when it holds this one.
void InSceneLevelSwitcher::OnDestroy() {
    if (g_InSceneLevelSwitcher.Get() == this) g_InSceneLevelSwitcher.Reset();
}

void InSceneLevelSwitcher::OnDebugGui(DebugGui& a_Gui) {
    // Without a row length there is no grid to lay out.
    if (m_ButtonsPerRow < 1) return;
    const float width = a_Gui.GetScreenSize().x;
    for (int i = 0; i < static_cast<int>(m_Levels.size()); ++i) {
        // The label is one above the index: button "1" starts course 0.
        if (a_Gui.Button(std::to_string(i + 1), GetButtonRect(i, width))) {
            StartLevel(i);
            CorrectCamera();
        }
    }
}

void InSceneLevelSwitcher::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Character", m_Character);
    v.Field("m_Levels", m_Levels);
    v.Field("m_ButtonSize", m_ButtonSize);
    v.Field("m_ButtonsPerRow", m_ButtonsPerRow);
    v.Field("m_Camera", m_Camera);
    v.Field("m_CurrentIndex", m_CurrentIndex);
}

VELMAR_REGISTER_COMPONENT(InSceneLevelSwitcher);
VELMAR_REGISTER_METHOD(InSceneLevelSwitcher, Respawn);

}  // namespace velmar
