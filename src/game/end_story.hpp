#pragma once
// The opening story of the main menu: a short keyframed scene (StoryTimeline) whose events call EndStory's
// operations. EndStory's object sits four levels under the story rig, so that its fourth ancestor is the
// whole rig.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace velmar {

class EndStory : public Component {
public:
    // Hides the story rig and gives the menu back (undoes LevelSelection.PlayStory).
    void EndOfStory();
    void CubeExplosion();
    void DisplayText();
    void UnDisplayText();

    void Reflect(FieldVisitor& v) override;

    Ref<SceneObject> floatie;
    Ref<SceneObject> character;
    Ref<SceneObject> storyChamera;
    // Shown (and its particle effect, if any, played) when the cube bursts.
    Ref<SceneObject> cubeParticle;
    Ref<SceneObject> velmarText;
    Ref<SceneObject> storytext;
};

// One pose of a story object at a time: position (the local position, or a UI element's anchored position)
// and, for UI elements, the rectangle's size.
struct StoryKey {
    Ref<SceneObject> target;
    float time = 0.0f;
    Vec3 position;
    Vec2 size{-1.0f, -1.0f};  // < 0: leave the size alone

    void Reflect(FieldVisitor& v) {
        v.Field("target", target);
        v.Field("time", time);
        v.Field("position", position);
        v.Field("size", size);
    }
};

// A method called when the story reaches its time.
struct StoryEvent {
    float time = 0.0f;
    Ref<Component> target;
    std::string method;

    void Reflect(FieldVisitor& v) {
        v.Field("time", time);
        v.Field("target", target);
        v.Field("method", method);
    }
};

// Plays keyframes (linear between a target's keys, in time order) and events on the frame clock while its
// object is active; it restarts from 0 each time it is enabled.
class StoryTimeline : public Component {
public:
    float GetTime() const { return m_Time; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnFrame() override;

    std::vector<StoryKey> keys;
    std::vector<StoryEvent> events;

private:
    void Apply();

    float m_Time = 0.0f;
    size_t m_NextEvent = 0;
};

}  // namespace velmar
