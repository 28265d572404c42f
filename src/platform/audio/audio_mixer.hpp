#pragma once
// Mixer groups ("Master" and its children "Music" and "SFX" by default) and exposed volume parameters in
// decibels, set and read by name like the level data names them. -80 dB or lower is silence.
#include <map>
#include <string>
#include <string_view>

namespace velmar {

inline constexpr float kSilentDb = -80.0f;

float DbToGain(float db);
float GainToDb(float gain);

class AudioMixer {
public:
    AudioMixer();

    // A group routed into `parent` (which must exist). False, with an error, for a duplicate or bad parent.
    bool AddGroup(const std::string& name, const std::string& parent = "Master");
    bool HasGroup(std::string_view name) const;
    // Exposes the volume of `group` under `parameter`. False, with an error, for an unknown group.
    bool ExposeParameter(const std::string& parameter, const std::string& group);
    // False, with an error naming the parameter, when it is not exposed; the mixer is unchanged.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float& db) const;
    // The level a switched-off parameter returns to when it is switched on again, kept for the life of the
    // mixer (the whole run): the parameter's level the first time this is asked, or 0 dB when it is silent
    // then. False, with an error, when the parameter is not exposed.
    bool GetOnLevel(std::string_view parameter, float& db);
    // Linear gain of a group including its parents; unknown groups play through "Master".
    float GroupGain(std::string_view group) const;

private:
    struct Group {
        std::string parent;
        float db = 0.0f;
    };
    std::map<std::string, Group, std::less<>> m_Groups;
    std::map<std::string, std::string, std::less<>> m_Parameters;  // parameter -> group
    std::map<std::string, float, std::less<>> m_OnLevels;          // parameter -> dB
};

}  // namespace velmar
