#pragma once
// Removes its object a set time after the object starts: spawned effects (a collectible's burst) that must
// not stay in the scene once they have played.
#include "platform/component.hpp"

namespace velmar {

class DestroyAfterTime : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;

    // Seconds of scaled time.
    float m_Seconds = 2.0f;
};

}  // namespace velmar
