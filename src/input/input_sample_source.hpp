#pragma once
// What the input elements read from the device layer each time it is sampled. The app installs one as an
// engine service (added as InputSampleSource): the engine's device input, or the player of a recorded track.
#include <cstdint>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace velmar {

class InputSampleSource : public EngineService {
public:
    // Raw value of a named device axis, no smoothing. Callers clamp it to [-1, 1] and read NaN as 0.
    virtual float GetAxis(std::string_view name) const = 0;
    // Whether the named device button went down / up since the previous sample.
    virtual bool GetButtonDown(std::string_view name) const = 0;
    virtual bool GetButtonUp(std::string_view name) const = 0;
    // Changes every time the device state is refreshed (per frame for real devices, per step for a track):
    // each refresh is sampled exactly once.
    virtual uint64_t GetSampleId() const = 0;
};

// A finite axis value clamped to [-1, 1]; anything else reads as 0.
inline float SanitizeAxis(float v) { return IsFinite(v) ? Clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace velmar
