#pragma once
// A trigger volume that only chooses which course the next restart (key R, a debug button, Respawn())
// returns to: whatever enters it sets the switcher's current course to m_Index.
#include "platform/component.hpp"

namespace velmar {

class RespawnPointSetter : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnTriggerEnter(Collider& a_Other) override;

    // Level data: the course a restart returns to.
    int m_Index = 0;
};

}  // namespace velmar
