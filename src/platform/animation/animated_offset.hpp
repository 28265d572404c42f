#pragma once
// Lets an animation clip move its object by a share of a fixed offset: the clip animates the property
// "offset" from 0 (where the object was placed) to 1 (placed + m_Offset, in the parent's frame). So one
// named clip serves every object of a kind wherever it stands and however far it must go (a platform's
// path, spikes sinking into the floor).
#include <string_view>

#include "platform/animation/animator_component.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class AnimatedOffset : public Component, public AnimatedProperties {
public:
    bool SetAnimatedFloat(std::string_view property, float value) override;

    void Reflect(FieldVisitor& v) override;
    // Where the object stands when it starts (after a spawned copy has been placed) is offset 0.
    void OnFirstStep() override;

    // Local, in the parent's frame.
    Vec3 m_Offset;

private:
    Vec3 m_Start;
};

}  // namespace velmar
