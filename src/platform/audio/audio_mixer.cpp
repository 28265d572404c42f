/*
 * Holds a tree of volume groups and the parameter names through which their levels are set.
 * SetFloat and GetFloat go from parameter to group and work on the group's own level in dB;
 * GroupGain turns the levels into one linear factor on the way up to the root. Groups are never
 * removed and a parameter is only tied to a group that exists, so a parameter's group can be
 * looked up without a further check.
 */
#include "platform/audio/audio_mixer.hpp"

#include <cmath>

#include "platform/log.hpp"

namespace velmar {

// 0 dB gives 1 and -20 dB gives 0.1; from -80 dB down the result is exactly 0, not the 0.0001 the
// formula would give.
float DbToGain(float db) { return db <= kSilentDb ? 0.0f : std::pow(10.0f, db / 20.0f); }
// The limit 0.0001 is the gain of -80 dB, and it also keeps zero and negative gains out of the
// logarithm.
float GainToDb(float gain) { return gain <= 0.0001f ? kSilentDb : 20.0f * std::log10(gain); }

AudioMixer::AudioMixer() {
    m_Groups["Master"] = {"", 0.0f};
    m_Groups["Music"] = {"Master", 0.0f};
    m_Groups["SFX"] = {"Master", 0.0f};
    m_Parameters["MasterVolume"] = "Master";
    m_Parameters["MusicVolume"] = "Music";
    m_Parameters["SFXVolume"] = "SFX";
}

bool AudioMixer::AddGroup(const std::string& name, const std::string& parent) {
    if (m_Groups.count(name)) {
        Log::Error("Audio mixer group '" + name + "' already exists");
        return false;
    }
    // Since the parent must already exist, a new group cannot close a ring of parents.
    if (!m_Groups.count(parent)) {
        Log::Error("Audio mixer group '" + name + "': unknown parent group '" + parent + "'");
        return false;
    }
    m_Groups[name] = {parent, 0.0f};
    return true;
}

bool AudioMixer::HasGroup(std::string_view name) const { return m_Groups.find(name) != m_Groups.end(); }

bool AudioMixer::ExposeParameter(const std::string& parameter, const std::string& group) {
    if (!m_Groups.count(group)) {
        Log::Error("Audio mixer parameter '" + parameter + "': unknown group '" + group + "'");
        return false;
    }
    m_Parameters[parameter] = group;
    return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    auto it = m_Parameters.find(parameter);
    if (it == m_Parameters.end()) {
        Log::Error("Audio mixer has no exposed parameter '" + std::string(parameter) + "'");
        return false;
    }
    if (!std::isfinite(db)) {
        Log::Error("Audio mixer parameter '" + std::string(parameter) +
                   "' cannot be set to a non-finite level");
        return false;
    }
    // Levels below the floor are stored as the floor: -200 becomes -80. There is no upper limit.
    m_Groups[it->second].db = std::fmax(db, kSilentDb);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    auto it = m_Parameters.find(parameter);
    if (it == m_Parameters.end()) {
        Log::Error("Audio mixer has no exposed parameter '" + std::string(parameter) + "'");
        return false;
    }
    db = m_Groups.find(it->second)->second.db;
    return true;
}

bool AudioMixer::GetOnLevel(std::string_view parameter, float& db) {
    if (auto it = m_OnLevels.find(parameter); it != m_OnLevels.end()) {
        db = it->second;
        return true;
    }
    if (!GetFloat(parameter, db)) return false;
    if (db <= kSilentDb) db = 0.0f;
    // Stored once and then answered from here, so later SetFloat calls, such as switching the
    // parameter off, do not change it.
    m_OnLevels.emplace(std::string(parameter), db);
    return true;
}

float AudioMixer::GroupGain(std::string_view group) const {
    auto it = m_Groups.find(group);
    if (it == m_Groups.end()) it = m_Groups.find("Master");
    float gain = 1.0f;
    // Gains multiply up the chain: a group at -20 dB under a parent at -20 dB gives 0.1 * 0.1 =
    // 0.01. The guard bounds the walk at 64 levels.
    for (int guard = 0; it != m_Groups.end() && guard < 64; ++guard) {
        gain *= DbToGain(it->second.db);
        if (it->second.parent.empty()) break;
        it = m_Groups.find(it->second.parent);
    }
    return gain;
}

}  // namespace velmar
