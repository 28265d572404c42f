/*
 * Stores the default clips as one block of bytes and reads them back. CachedDefaultClips tries the
 * cache first, and synthesises and writes only when no block decodes. Encode and Decode must agree
 * on field order: the clip count, then for each clip its name, rate, sample count and samples.
 */
#include "platform/audio/clip_cache.hpp"

#include <optional>
#include <string>

#include "platform/content_cache.hpp"

namespace velmar {
namespace {

std::vector<uint8_t> Encode(const std::vector<AudioClip>& clips) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(clips.size()));
    for (const AudioClip& c : clips) {
        w.Str(c.name);
        w.U32(static_cast<uint32_t>(c.sampleRate));
        w.U32(static_cast<uint32_t>(c.samples.size()));
        w.Floats(c.samples);
    }
    return w.Take();
}

std::optional<std::vector<AudioClip>> Decode(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    const uint32_t count = r.U32();
    std::vector<AudioClip> clips;
    // Ok() ends the loop early when the data runs out, whatever count claims.
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        AudioClip c;
        c.name = r.Str();
        c.sampleRate = static_cast<int>(r.U32());
        r.Floats(c.samples, r.U32());
        clips.push_back(std::move(c));
    }
    // Bytes left over mean a different layout, so the whole block is refused.
    if (!r.AtEnd()) return std::nullopt;
    return clips;
}

}  // namespace

std::vector<AudioClip> CachedDefaultClips(const ContentCache& cache, int sampleRate) {
    // The rate is part of the key because the samples differ with it, as in "default@44100".
    const std::string key = "default@" + std::to_string(sampleRate);
    std::optional<std::vector<AudioClip>> cached;
    cache.Read("clips", key, [&cached](std::span<const uint8_t> bytes) {
        cached = Decode(bytes);
        return cached.has_value();
    });
    if (cached) return std::move(*cached);
    std::vector<AudioClip> clips = SynthesizeDefaultClips(sampleRate);
    if (cache.IsOn()) cache.Write("clips", key, Encode(clips));
    return clips;
}

}  // namespace velmar
