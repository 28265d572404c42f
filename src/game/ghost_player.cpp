/*
 * Shows a stored run as a second sprite by putting one stored frame on it per step. Begin builds
 * an inactive anchor with a sprite child, Step picks the frame and shows or hides the anchor, and
 * End drops the references without destroying the objects. A step without a run, or with its
 * object gone, does nothing.
 */
#include "game/ghost_player.hpp"

#include <algorithm>

#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {

void GhostPlayer::Begin(Scene& scene, const StoredRun& run, const SpriteRenderer* heroSprite,
                        SceneObject* levelRoot) {
    // Ended first, so a run without stored frames leaves no earlier ghost being stepped.
    End();
    if (run.ghost.empty()) return;
    m_Run = &run;
    // The same two objects as the hero's: an anchor at the foot that turns and flips, and the sprite on it.
    SceneObject* anchor = scene.CreateObject("Ghost", levelRoot, /*active=*/false);
    SceneObject* visual = scene.CreateObject("GhostVisual", anchor);
    auto* sprite = visual->AddComponent<SpriteRenderer>();
    if (heroSprite) {
        sprite->m_Sheet = heroSprite->m_Sheet;
        sprite->m_Texture = heroSprite->m_Texture;
        sprite->m_Size = heroSprite->m_Size;
        sprite->m_Pivot = heroSprite->m_Pivot;
        sprite->m_SortingOrder = heroSprite->m_SortingOrder + m_SortingOffset;
        visual->SetLocalPosition(heroSprite->GetSceneObject().GetLocalPosition());
    } else {
        sprite->m_Sheet = "Hero";
    }
    sprite->m_Color = m_Tint;
    m_Object = anchor;
    m_Sprite = sprite;
}

SceneObject* GhostPlayer::GetObject() const { return m_Object.Get(); }

void GhostPlayer::End() {
    m_Run = nullptr;
    m_Shown = nullptr;
    m_Object.Reset();
    m_Sprite.Reset();
}

void GhostPlayer::Step(int64_t sinceLoad, std::optional<int64_t> sinceStart) {
    SceneObject* anchor = m_Object.Get();
    if (!m_Run || !anchor) return;
    // Waiting stops at startOffset: with startOffset 30, load step 50 shows frame 30, and 5 steps
    // after the start shows frame 35.
    const int64_t index =
        sinceStart ? m_Run->startOffset + *sinceStart : std::min(sinceLoad, m_Run->startOffset);
    if (index < 0 || index >= static_cast<int64_t>(m_Run->ghost.size())) {
        m_Shown = nullptr;
        anchor->SetActive(false);
        return;
    }
    const GhostFrame& g = m_Run->ghost[static_cast<size_t>(index)];
    m_Shown = &g;
    anchor->SetLocalPose(g.position, g.rotation);
    anchor->SetLocalScale({g.facing, 1.0f, 1.0f});
    if (SpriteRenderer* sprite = m_Sprite.Get()) sprite->m_Frame = g.frame;
    // Shown after the pose is set, so it appears in place.
    if (!anchor->IsActiveSelf()) anchor->SetActive(true);
}

}  // namespace velmar
