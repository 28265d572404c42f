#pragma once
// The synthesised default clips through the content cache: a start reads the clips this build made before
// instead of synthesising them again (about 90 ms); a miss synthesises and stores them.
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace velmar {

class ContentCache;

// The same clips as SynthesizeDefaultClips(sampleRate), sample for sample.
std::vector<AudioClip> CachedDefaultClips(const ContentCache& cache, int sampleRate = 44100);

}  // namespace velmar
