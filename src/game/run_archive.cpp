/*
 * Stores each level's best run and best stretch times as separate entries of a key-value store,
 * under keys built from the level number. A run is written field by field inside one batch and is
 * read back whole or not at all: one part that fails to parse makes the run count as absent. Both
 * kinds of record carry the hash of the level content they were run on, so a changed level starts
 * them afresh.
 */
#include "game/run_archive.hpp"

#include "platform/log.hpp"

namespace velmar {
namespace {

std::string Key(int level, const char* part) { return "run" + std::to_string(level) + "." + part; }
std::string SegmentsKey(int level, const char* part) {
    return "segments" + std::to_string(level) + "." + part;
}

}  // namespace

RunArchive::RunArchive(std::unique_ptr<PrefsStore> store) : m_Store(std::move(store)) {}

std::optional<StoredRun> RunArchive::BestRun(int level) const {
    const PrefsStore& s = *m_Store;
    // The time entry marks that a run is kept; without it nothing more is read and nothing is
    // logged.
    if (!s.HasKey(Key(level, "time"))) return std::nullopt;
    StoredRun run;
    run.time = s.GetFloat(Key(level, "time"));
    run.startOffset = s.GetInt(Key(level, "start"));
    run.contentHash = s.GetString(Key(level, "content"));
    run.gameVersion = s.GetString(Key(level, "version"));
    run.gameSpeed = s.GetInt(Key(level, "speed"));
    run.track = s.GetString(Key(level, "track"));
    std::optional<std::vector<RunSplit>> splits = ParseSplits(s.GetString(Key(level, "splits")));
    std::optional<std::vector<GhostFrame>> ghost = ParseGhost(s.GetString(Key(level, "ghost")));
    // The negated comparison also refuses a NaN time. An empty splits text passes as an empty
    // list, but a run without ghost frames or a track is refused.
    if (!(run.time > 0.0f) || run.startOffset < 0 || !splits || !ghost || ghost->empty() ||
        run.track.empty()) {
        Log::ErrorOnce("bad-run" + std::to_string(level),
                       "The best run of level " + std::to_string(level) +
                           " kept in the run archive cannot be read; it is not shown and the next finished "
                           "run replaces it");
        return std::nullopt;
    }
    run.splits = std::move(*splits);
    run.ghost = std::move(*ghost);
    return run;
}

bool RunArchive::OfferBestRun(int level, const StoredRun& run) {
    const std::optional<StoredRun> kept = BestRun(level);
    // An equal time keeps the older run. A run on other content is replaced even by a slower one,
    // and an unreadable one arrives here as none, so it is replaced too.
    if (kept && kept->contentHash == run.contentHash && kept->time <= run.time) return false;
    PrefsBatch batch(*m_Store);
    bool ok = m_Store->SetFloat(Key(level, "time"), run.time);
    // The write stands before "&& ok" so that an earlier failure does not skip the later fields.
    ok = m_Store->SetInt(Key(level, "start"), static_cast<int>(run.startOffset)) && ok;
    ok = m_Store->SetString(Key(level, "content"), run.contentHash) && ok;
    ok = m_Store->SetString(Key(level, "version"), run.gameVersion) && ok;
    ok = m_Store->SetInt(Key(level, "speed"), run.gameSpeed) && ok;
    ok = m_Store->SetString(Key(level, "splits"), FormatSplits(run.splits)) && ok;
    ok = m_Store->SetString(Key(level, "track"), run.track) && ok;
    ok = m_Store->SetString(Key(level, "ghost"), FormatGhost(run.ghost)) && ok;
    return ok;
}

std::vector<RunSplit> RunArchive::BestSegments(int level, const std::string& contentHash) const {
    if (m_Store->GetString(SegmentsKey(level, "content")) != contentHash) return {};
    // Text that cannot be parsed counts as no bests, and the next RecordSegments writes over it.
    return ParseSplits(m_Store->GetString(SegmentsKey(level, "times"))).value_or(std::vector<RunSplit>{});
}

std::vector<RunSplit> RunArchive::RecordSegments(int level, const std::string& contentHash,
                                                 const std::vector<RunSplit>& segments) {
    std::vector<RunSplit> best = BestSegments(level, contentHash);
    for (const RunSplit& s : segments) {
        // Points into best, so it is not used again once push_back may have moved the elements.
        RunSplit* kept = nullptr;
        for (RunSplit& b : best)
            if (b.point == s.point) kept = &b;
        if (!kept) {
            best.push_back(s);
        } else if (s.time < kept->time) {
            kept->time = s.time;
        }
    }
    // The hash says which content the times belong to, so both are written in one batch.
    PrefsBatch batch(*m_Store);
    m_Store->SetString(SegmentsKey(level, "content"), contentHash);
    m_Store->SetString(SegmentsKey(level, "times"), FormatSplits(best));
    return best;
}

}  // namespace velmar
