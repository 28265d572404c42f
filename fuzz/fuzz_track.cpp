// Input tracks: a bad track is refused whole with one message; a good one formats back to a track that reads
// back to the same steps (what the recorder writes, the player reads).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/input/input_track.hpp"
#include "platform/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    Log::SetEchoToStderr(false);
    Log::Clear();
    std::string error;
    const auto track =
        ParseTrack(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.track", &error);
    if (!track) {
        if (error.rfind("fuzz.track:", 0) != 0) std::abort();
        return 0;
    }
    const auto again = ParseTrack(FormatTrack(*track), "again.track", &error);
    if (!again || again->runs.size() != track->runs.size() || again->seed != track->seed ||
        again->fixedStep != track->fixedStep)
        std::abort();
    for (size_t i = 0; i < track->runs.size(); ++i) {
        const TrackRun& a = track->runs[i];
        const TrackRun& b = again->runs[i];
        if (a.start != b.start || a.count != b.count || !(a.values == b.values)) std::abort();
    }
    return 0;
}
