#pragma once
// A trigger volume that switches the scene's in-scene level switcher to another course: whatever enters it
// (not only the hero) starts course m_Index. A scene without a switcher ignores it.
#include "platform/component.hpp"

namespace velmar {

class LevelTransition : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnTriggerEnter(Collider& a_Other) override;

    // Level data: the course to switch to.
    int m_Index = 0;
};

}  // namespace velmar
