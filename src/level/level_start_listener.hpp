#pragma once
// "A course starts": the in-scene level switcher raises it after every course start, and level objects that
// return to a defined start (the RunnerDemo movers) hear it. Declared here and raised by the switcher, so
// level objects never include the game flow. A component hears it while it is enabled on an active object,
// as if it subscribed when enabled and unsubscribed when disabled.
#include "platform/scene.hpp"

namespace velmar {

class LevelStartListener {
public:
    virtual ~LevelStartListener() = default;
    virtual void ResetStart() = 0;
};

// Calls ResetStart on every listening component of the scene, in creation order.
void RaiseLevelStart(Scene& a_Scene);

}  // namespace velmar
