#pragma once
// The best run's ghost: a translucent copy of the hero's sprite that goes through the stored poses one step
// at a time, starting when the player's stopwatch starts, so the two runs race from the same moment. It is
// drawn in the level's own frame, so it runs where the best run ran however the world has turned since.
#include <cstdint>
#include <optional>

#include "game/run_record.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class Scene;
class SceneObject;
class SpriteRenderer;

class GhostPlayer {
public:
    // The hero's look: a pale blue, a little more than half see-through, drawn behind the hero.
    Color m_Tint{0.55f, 0.8f, 1.0f, 0.45f};
    int m_SortingOffset = -1;

    // Makes the ghost in `scene` for `run` (not owned; it must outlive the ghost), looking like the hero's
    // sprite `heroSprite` (its sheet and its offset from the sprite anchor), under `levelRoot` (the frame the
    // run's poses are in; none: the world).
    void Begin(Scene& scene, const StoredRun& run, const SpriteRenderer* heroSprite, SceneObject* levelRoot);
    // Forgets the ghost (its object goes with its scene).
    void End();

    // Places the ghost for a step: `sinceStart` steps after the player's stopwatch started, or, before it
    // started, `sinceLoad` steps after the level loaded (the ghost waits at its own start). Past its finish
    // the ghost is hidden.
    void Step(int64_t sinceLoad, std::optional<int64_t> sinceStart);

    // The frame shown (none: no ghost, or hidden).
    const GhostFrame* GetShownFrame() const { return m_Shown; }
    SceneObject* GetObject() const;

private:
    const StoredRun* m_Run = nullptr;
    const GhostFrame* m_Shown = nullptr;
    Ref<SceneObject> m_Object;
    Ref<SpriteRenderer> m_Sprite;
};

}  // namespace velmar
