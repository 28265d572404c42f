#pragma once
// The dash aiming arrow: shown while the hero could dash now, pointing where the "Aim" input points, as long
// as the aim is pushed (full deflection: m_MaxLength). The arrow object's drawing lies along its local +z,
// from 0 to 1; it must not sit under a mirrored parent (the sprite hook), since it is turned in world space.
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class AbilityModuleManager;
class PlayerInput;

class DashArrow : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;

    Ref<PlayerInput> m_PlayerInput;
    Ref<AbilityModuleManager> m_ModuleManager;
    Ref<SceneObject> m_Arrow;
    // Arrow length at full deflection (units).
    float m_MaxLength = 2.0f;

private:
    // The "Aim" element exists and is a direction: asked before the dash module, which reports its absence
    // as an error every time.
    bool HasAim() const;
};

}  // namespace velmar
