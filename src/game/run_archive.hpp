#pragma once
// The best run of every level, with its input track, splits and ghost, and the best time of every stretch
// between checkpoints: kept in their own store (runs.db in the data directory, beside the progress), each
// level's run written in one batch so it is never found half replaced.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/run_record.hpp"
#include "platform/engine.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {

inline constexpr const char* kRunArchiveFile = "runs.db";

class RunArchive final : public EngineService {
public:
    explicit RunArchive(std::unique_ptr<PrefsStore> store);
    static RunArchive* Find(const Engine& engine) { return engine.GetService<RunArchive>(); }

    // The level's best run; nothing when none is kept, or (logged once) when what is kept cannot be read.
    std::optional<StoredRun> BestRun(int level) const;
    // Keeps `run` as the level's best when there is none, when it is faster, or when the kept one was run
    // on other content of the level. True when it was kept.
    bool OfferBestRun(int level, const StoredRun& run);

    // The best time of each stretch (see SegmentsOf), for the level's content `contentHash` (kept bests of
    // other content are forgotten). Lowers each stretch `segments` ran faster; returns the bests after it.
    std::vector<RunSplit> RecordSegments(int level, const std::string& contentHash,
                                         const std::vector<RunSplit>& segments);
    std::vector<RunSplit> BestSegments(int level, const std::string& contentHash) const;

    PrefsStore& Store() { return *m_Store; }

private:
    std::unique_ptr<PrefsStore> m_Store;
};

}  // namespace velmar
