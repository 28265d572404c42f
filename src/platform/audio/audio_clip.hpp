#pragma once
// A sound in memory: mono float samples in [-1, 1].
#include <string>
#include <vector>

namespace velmar {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    double Duration() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

// The sound effects and music made at start-up, until recordings exist: "Jump", "Land", "Footstep1",
// "Footstep2", "Slide" (loops), "Jetpack" (loops), "Death", "Throw", "Collect", "Checkpoint", "Finish",
// "Teleport", "Squeal" (a struck enemy), "TrapDoor", and three tunes of half a minute and more, "MusicPlains",
// "MusicWoods", "MusicOlympia".
std::vector<AudioClip> SynthesizeDefaultClips(int sampleRate = 44100);
// One of the clips above by name; an empty clip (and an error naming it) for unknown names.
AudioClip SynthesizeClip(const std::string& name, int sampleRate = 44100);

}  // namespace velmar
