#pragma once
// The Animator component: plays an animation state machine on its scene object. Clips address the
// object's transform ("localPosition.x", "localEulerAngles.z", "localScale.y", ...), colours of its
// renderers ("color.a", ...), and any property a component offers through AnimatedProperties (UI
// elements). Sprite frames go to the object's SpriteRenderer; events call the registered method of that
// name on the object's components.
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator.hpp"
#include "platform/component.hpp"

namespace velmar {

// Implemented by components whose fields clips may animate by name.
class AnimatedProperties {
public:
    virtual ~AnimatedProperties() = default;
    virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
};

class Animator : public Component, private AnimationBinding {
public:
    bool HasState(std::string_view name, int layer = 0) const { return m_Machine.HasState(name, layer); }
    bool Play(std::string_view state, float normalizedTime = 0.0f) {
        return m_Machine.Play(state, normalizedTime);
    }
    void SetTrigger(std::string_view name) { m_Machine.SetTrigger(name); }
    void ResetTrigger(std::string_view name) { m_Machine.ResetTrigger(name); }
    const std::string& CurrentState() const { return m_Machine.CurrentState(); }
    bool IsStateFinished() const { return m_Machine.IsStateFinished(); }
    bool IsOneShot(std::string_view state) const { return m_Machine.IsOneShot(state); }
    // Code-built controllers (tests, UI) instead of a named one.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    AnimationStateMachine& Machine() { return m_Machine; }

    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnFrame() override;

    std::string m_Controller;  // a named controller of ControllerLibrary ("Hero")
    float m_Speed = 1.0f;

private:
    bool SetFloat(std::string_view property, float value) override;
    void SetSpriteFrame(int frame) override;
    void InvokeEvent(std::string_view function, std::string_view argument) override;

    AnimationStateMachine m_Machine;
};

}  // namespace velmar
