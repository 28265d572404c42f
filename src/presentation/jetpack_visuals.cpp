/*
 * Drives the jetpack's model, flame, sound and fuel bar from the state of one ability module.
 * OnCreate looks the module up by name once and keeps it, and OnFrame works from that kept
 * reference. Each frame first settles whether the model and the bar show, then the flame and the
 * sound, and last the bar, which is skipped while hidden. The bar's fade hangs on two remembered
 * values: whether the tank was full, and the frame time at which it became so.
 */
#include "presentation/jetpack_visuals.hpp"

#include <cmath>

#include "abilities/ability_module_manager.hpp"
#include "abilities/jetpack_module.hpp"
#include "character/character_controller_base.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"

namespace velmar {
namespace {

// Seconds a full tank's bar takes to fade out.
constexpr double kFadeSeconds = 0.5;
// The frame clock starts this far past the last full tank, so a full tank's bar starts hidden.
constexpr double kStartFullSince = 5.0;

}  // namespace

void JetpackVisuals::Reflect(FieldVisitor& v) {
    v.Field("m_Character", m_Character);
    v.Field("m_JetpackModel", m_JetpackModel);
    v.Field("m_JetpackParticles", m_JetpackParticles);
    v.Field("m_UIBarFill", m_UIBarFill);
    v.Field("m_UIBarOutline", m_UIBarOutline);
    v.Field("m_UIGradient", m_UIGradient);
    v.Field("m_UIBarScaler", m_UIBarScaler);
    v.Field("m_UITransform", m_UITransform);
    v.Field("m_UIAnchor", m_UIAnchor);
    v.Field("m_JetpackSound", m_JetpackSound);
}

JetpackModule* JetpackVisuals::GetJetpackModule() const { return m_JetpackModule.Get(); }

void JetpackVisuals::OnCreate() {
    // Both sprites start fully transparent, so the bar cannot flash before the first OnFrame sets
    // its colour.
    for (const Ref<SpriteRenderer>& bar : {m_UIBarFill, m_UIBarOutline})
        if (SpriteRenderer* r = bar.Get()) r->m_Color = {0.0f, 0.0f, 0.0f, 0.0f};
    // With the clock at 0 this stores -5, so the first fade gives (0 + 5) / 0.5 = 10, clamped to
    // 1, and the alpha is 0.
    m_LastFuelFullTime = GetEngine().GetClock().GetFrameTime() - kStartFullSince;
    m_FuelWasFull = true;
    // Cleared first, so that a missing character or manager leaves no module, which
    // UpdateVisibility treats as hidden.
    m_JetpackModule.Reset();
    const CharacterControllerBase* character = m_Character.Get();
    if (const auto* manager =
            character ? dynamic_cast<const AbilityModuleManager*>(character->GetAbilityModuleManager())
                      : nullptr)
        m_JetpackModule = dynamic_cast<JetpackModule*>(manager->GetModuleWithName("Jetpack"));
    UpdateVisibility();
}

bool JetpackVisuals::UpdateVisibility() {
    const JetpackModule* jetpack = m_JetpackModule.Get();
    const bool shown = jetpack && !jetpack->IsLocked();
    if (SceneObject* root = m_UITransform.Get()) root->SetActive(shown);
    if (SceneObject* model = m_JetpackModel.Get()) model->SetActive(shown);
    return shown;
}

void JetpackVisuals::OnFrame() {
    const bool shown = UpdateVisibility();
    ParticleSystem* flame = m_JetpackParticles.Get();
    const CharacterControllerBase* character = m_Character.Get();
    const bool flying = shown && character && character->GetRunningModuleName() == "Jetpack";
    if (flame && flying && !flame->IsPlaying()) flame->Play();
    // A module that gets locked in flight makes `flying` false, so flame and sound stop here,
    // ahead of the early return for a hidden bar.
    if (flame && !flying && flame->IsPlaying()) flame->Stop();
    // The roar stops while play stands still (a pause), the flame's particles merely freeze.
    const bool roaring = flying && GetEngine().GetClock().GetTimeScale() > 0.0f;
    if (AudioSource* roar = m_JetpackSound.Get()) {
        if (roaring && !roar->IsPlaying()) roar->Play();
        if (!roaring && roar->IsPlaying()) roar->Stop();
    }
    const JetpackModule* jetpack = m_JetpackModule.Get();
    if (!shown || !jetpack) return;

    float f = jetpack->GetFuelAs01Factor();
    // A NaN or infinite fraction would spoil the gradient lookup and the bar's scale, so it counts
    // as an empty tank.
    if (!std::isfinite(f)) f = 0.0f;
    const double clock = GetEngine().GetClock().GetFrameTime();
    if (f != 1.0f) {
        m_FuelWasFull = false;
        m_BarAlpha = 1.0f;
    } else {
        // The time is stamped only on the change from not full to full; stamping it every frame
        // would restart the fade and keep the bar visible. Filled at 10.0 s, the bar has alpha 0.5
        // at 10.25 s and 0 from 10.5 s on.
        if (!m_FuelWasFull) {
            m_LastFuelFullTime = clock;
            m_FuelWasFull = true;
        }
        m_BarAlpha = 1.0f - Clamp01(static_cast<float>((clock - m_LastFuelFullTime) / kFadeSeconds));
    }
    if (SpriteRenderer* fill = m_UIBarFill.Get()) {
        Color c = m_UIGradient.Evaluate(f);
        c.a = m_BarAlpha;
        fill->m_Color = c;
    }
    if (SpriteRenderer* outline = m_UIBarOutline.Get()) outline->m_Color = {1.0f, 1.0f, 1.0f, m_BarAlpha};
    if (SceneObject* scaler = m_UIBarScaler.Get()) scaler->SetLocalScale({f, 1.0f, 1.0f});
    if (SceneObject* root = m_UITransform.Get(); root && m_UIAnchor)
        root->SetPosition(m_UIAnchor->GetPosition());
}

VELMAR_REGISTER_COMPONENT(JetpackVisuals);

}  // namespace velmar
