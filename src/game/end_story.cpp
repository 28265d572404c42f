/*
 * Runs a timed scene and the actions that close it. StoryTimeline advances its own clock each
 * frame, poses the targets from the keys around that time, then invokes by name the methods whose
 * time has come. The EndStory methods registered below can be called that way; they switch scene
 * objects on and off, and EndOfStory hides an ancestor, which can deactivate the timeline in the
 * middle of its event loop.
 */
#include "game/end_story.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {
namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* s = o.Get()) s->SetActive(active);
}

constexpr int kRigDepth = 4;

}  // namespace

void EndStory::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("floatie", floatie);
    v.Field("character", character);
    v.Field("storyChamera", storyChamera);
    v.Field("cubeParticle", cubeParticle);
    v.Field("velmarText", velmarText);
    v.Field("storytext", storytext);
}

void EndStory::EndOfStory() {
    SceneObject* rig = &GetSceneObject();
    // A parent chain shorter than four ends with a null rig; nothing is hidden then, but the
    // objects below are still switched.
    for (int i = 0; i < kRigDepth && rig; ++i) rig = rig->GetParent();
    if (rig) rig->SetActive(false);
    SetActive(floatie, true);
    SetActive(character, true);
    SetActive(storyChamera, false);
}

void EndStory::CubeExplosion() {
    SceneObject* burst = cubeParticle.Get();
    if (!burst) return;
    burst->SetActive(true);
    if (ParticleSystem* particles = burst->GetComponent<ParticleSystem>()) particles->Play();
}

void EndStory::DisplayText() { SetActive(velmarText, true); }
void EndStory::UnDisplayText() { SetActive(storytext, false); }

void StoryTimeline::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("keys", keys);
    v.Field("events", events);
}

void StoryTimeline::OnEnable() {
    m_Time = 0.0f;
    m_NextEvent = 0;
    // OnFrame walks the events with one rising index, which needs them in time order; the stable
    // sort lets events of equal time fire in their listed order.
    std::stable_sort(events.begin(), events.end(),
                     [](const StoryEvent& a, const StoryEvent& b) { return a.time < b.time; });
    Apply();
}

void StoryTimeline::OnFrame() {
    m_Time += static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    Apply();
    // An event may end the story (deactivating this object): stop once it has.
    while (m_NextEvent < events.size() && events[m_NextEvent].time <= m_Time) {
        const StoryEvent& e = events[m_NextEvent++];
        if (Component* target = e.target.Get()) {
            ComponentRegistry::Get().Invoke(*target, e.method);
        } else {
            Log::ErrorOnce("story-event-" + e.method,
                           "StoryTimeline: the target of event " + e.method + " is missing");
        }
        if (!GetSceneObject().IsActiveInHierarchy()) return;
    }
}

void StoryTimeline::Apply() {
    // Per target: the keys around the current time (keys are listed per target in time order).
    for (size_t i = 0; i < keys.size();) {
        SceneObject* target = keys[i].target.Get();
        size_t end = i;
        while (end < keys.size() && keys[end].target == keys[i].target) ++end;
        if (target) {
            const StoryKey* a = &keys[i];
            const StoryKey* b = a;
            // Makes a the last key already reached and b the next one: with keys at 1 and 3 and
            // the time at 2, t is 0.5. Before the first key or after the last, a and b are the
            // same key, so t stays 0 and the pose holds.
            for (size_t k = i; k < end; ++k) {
                if (keys[k].time <= m_Time) a = &keys[k];
                b = &keys[k];
                if (keys[k].time > m_Time) break;
            }
            float t = 0.0f;
            if (b->time > a->time) t = std::clamp((m_Time - a->time) / (b->time - a->time), 0.0f, 1.0f);
            const Vec3 p = a->position + (b->position - a->position) * t;
            if (RectTransform* rect = target->GetComponent<RectTransform>()) {
                rect->SetAnchoredPosition({p.x, p.y});
                // Both keys need a size, since blending with the -1 marker would distort the
                // rectangle.
                if (a->size.x >= 0.0f && b->size.x >= 0.0f)
                    rect->m_SizeDelta = a->size + (b->size - a->size) * t;
            } else {
                target->SetLocalPosition(p);
            }
        }
        i = end;
    }
}

VELMAR_REGISTER_COMPONENT(EndStory);
VELMAR_REGISTER_METHOD(EndStory, EndOfStory);
VELMAR_REGISTER_METHOD(EndStory, CubeExplosion);
VELMAR_REGISTER_METHOD(EndStory, DisplayText);
VELMAR_REGISTER_METHOD(EndStory, UnDisplayText);
VELMAR_REGISTER_COMPONENT(StoryTimeline);

}  // namespace velmar
