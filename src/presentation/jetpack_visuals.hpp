#pragma once
// The jetpack on the hero's back, its flame and its fuel bar. The model and the bar show while the hero has
// an unlocked "Jetpack" module; the flame burns while that module runs. The bar follows an anchor over the
// hero, its fill scaled to the fuel left and coloured from the gradient, and it fades out within half a
// second once the tank is full again. The thrust's sound, when given, roars while the flame burns. It only
// reads the character.
#include "platform/color_gradient.hpp"
#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace velmar {

class AudioSource;
class CharacterControllerBase;
class JetpackModule;
class ParticleSystem;
class SpriteRenderer;

class JetpackVisuals : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    // Must come after the character's creation, which makes its modules: the visuals sit on a child object.
    void OnCreate() override;
    void OnFrame() override;

    JetpackModule* GetJetpackModule() const;
    // The bar's alpha of the last frame.
    float GetBarAlpha() const { return m_BarAlpha; }

    Ref<CharacterControllerBase> m_Character;
    Ref<SceneObject> m_JetpackModel;
    Ref<ParticleSystem> m_JetpackParticles;
    Ref<SpriteRenderer> m_UIBarFill;
    Ref<SpriteRenderer> m_UIBarOutline;
    // The fill's colour over the fuel fraction 0..1.
    ColorGradient m_UIGradient;
    // Its x scale is the fuel fraction.
    Ref<SceneObject> m_UIBarScaler;
    // The bar's root, moved to the anchor every frame.
    Ref<SceneObject> m_UITransform;
    Ref<SceneObject> m_UIAnchor;
    // A looping sound played while the flame burns (optional).
    Ref<AudioSource> m_JetpackSound;

private:
    // The bar and the model show while a jetpack exists and is not locked; false when they are hidden.
    bool UpdateVisibility();

    Ref<JetpackModule> m_JetpackModule;
    double m_LastFuelFullTime = 0.0;  // frame clock
    bool m_FuelWasFull = true;
    float m_BarAlpha = 0.0f;
};

}  // namespace velmar
