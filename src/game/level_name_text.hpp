#pragma once
// Shows the name of the level the player is at ("First Steps") in a text: in the results scene, the level
// just finished. The names are level data, one per level in order.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class SceneObject;

class LevelNameText : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;

    // names[k] is level k + 1's.
    std::vector<std::string> names;
    Ref<SceneObject> text;
    // Which level: the one before the stored "levelAt" (the results scene) or at it (a level's own HUD).
    bool levelJustFinished = true;
};

}  // namespace velmar
