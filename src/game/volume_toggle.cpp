/*
 * OnCreate reads the stored state and applies it to the toggle and the mixer; ToggleAudio later
 * writes each change to the mixer and the preferences. parameterName serves as both mixer
 * parameter and preference key.
 */
#include "game/volume_toggle.hpp"

#include "game/game_prefs.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/registry.hpp"
#include "platform/ui/toggle.hpp"

namespace velmar {

void VolumeToggle::Reflect(FieldVisitor& v) {
    v.Field("parameterName", parameterName);
    v.Field("audioToggle", audioToggle);
    v.Field("audioDB", audioDB);
}

AudioMixer* VolumeToggle::Mixer() const {
    AudioDevice* device = FindAudioDevice(GetEngine());
    return device ? &device->Mixer() : nullptr;
}

void VolumeToggle::OnCreate() {
    // Only an int is a stored state; anything else under the key reads as absent, which is on.
    const PrefsStore* prefs = FindPrefs(GetEngine());
    // A stored 1 is on and any other int is off; with no preferences store it is on.
    const bool on =
        !prefs || prefs->GetType(parameterName) != PrefType::Int || prefs->GetInt(parameterName) == 1;
    Toggle* toggle = audioToggle.Get();
    if (toggle) toggle->SetIsOnWithoutNotify(on);
    if (AudioMixer* mixer = Mixer()) {
        if (mixer->GetOnLevel(parameterName, audioDB))
            mixer->SetFloat(parameterName, on ? audioDB : kSilentDb);
    }
    // Added after the initial state is set, so starting up doesn't write the preference.
    if (toggle) toggle->AddValueChangedListener(*this, [this](bool isOn) { ToggleAudio(isOn); });
}

void VolumeToggle::ToggleAudio(bool isOn) {
    if (AudioMixer* mixer = Mixer()) mixer->SetFloat(parameterName, isOn ? audioDB : kSilentDb);
    // Stored as an int because OnCreate ignores other types.
    if (PrefsStore* prefs = FindPrefs(GetEngine())) prefs->SetInt(parameterName, isOn ? 1 : 0);
}

VELMAR_REGISTER_COMPONENT(VolumeToggle);

}  // namespace velmar
