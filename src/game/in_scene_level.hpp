#pragma once
// One course of a scene that holds several side by side (demonstration and test scenes): where the
// character starts it. The in-scene level switcher lists them.
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class SceneObject;

class InSceneLevel : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    // Level data: where the character is placed when the course starts.
    Ref<SceneObject> m_StartPoint;
};

}  // namespace velmar
