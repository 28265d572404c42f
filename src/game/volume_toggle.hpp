#pragma once
// An audio channel's on/off switch: the UI toggle shows the state stored in the prefs under the mixer
// parameter's name (1 on, 0 off, absent on), and each change sets the parameter to its "on" level or to
// silence and stores the new state. The "on" level is the one the run's mixer had when a switch first asked
// for it, so a channel switched off in an earlier scene comes back at its level, not at silence.
#include <string>

#include "platform/component.hpp"

namespace velmar {

class AudioMixer;
class Toggle;

class VolumeToggle : public Component {
public:
    // Applies and stores a change of the switch.
    void ToggleAudio(bool isOn);

    void Reflect(FieldVisitor& v) override;
    // On creation, not at the first step, so a switch in a menu opened while the game is paused works.
    void OnCreate() override;

    // The mixer's exposed volume parameter, also the prefs key.
    std::string parameterName;
    Ref<Toggle> audioToggle;
    // The level used while the channel is on (dB).
    float audioDB = 0.0f;

private:
    AudioMixer* Mixer() const;
};

}  // namespace velmar
