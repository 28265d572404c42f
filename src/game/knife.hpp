#pragma once
// A thrown knife: it takes its direction from the thrower's facing (the sign of its local x scale) when it
// starts, flies along its own x axis, and lives two seconds. The first thing it meets that is not the hero,
// a zipline, a turn trigger or another knife ends it; a patrolling enemy it meets dies.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class Knife : public Component {
public:
    // What a trigger enter does, given the entering collider.
    void OnEntered(Collider& other);
    // The knife has hit something and is gone: it takes part in nothing more.
    bool IsSpent() const { return m_Spent; }

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    // Set by the thrower: the object whose local x scale gives the direction.
    Ref<SceneObject> characterXScale;
    // Units per second.
    int speed = 4;
    // +1 right, -1 left, 0 until decided.
    int direction = 0;

private:
    void Kill(SceneObject& enemy);

    bool m_Spent = false;
};

}  // namespace velmar
