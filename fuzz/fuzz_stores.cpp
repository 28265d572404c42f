// The prefs and board stores. The first byte picks the case:
//   0: random operations on a fresh prefs.db, checked against an in-memory model after every one, then the
//      file reopened and compared whole;
//   1: the rest is written as prefs.db (a damaged or foreign file), which must open (moved aside or used)
//      and take writes;
//   2: the same for boards.db, which must then store a score.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"
#include "platform/services/local_game_services.hpp"
#include "services/game_services.hpp"
#include "services/gpgs_ids.hpp"

namespace {

using namespace velmar;

// Hands out the input bytes front to back. Running dry is no error: Byte then gives 0 and Text an
// empty string, so every input decodes to some sequence. The bytes are borrowed, and a copy passed
// by value advances on its own.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    std::string Text(size_t most) {
        // The first byte sets the length: with most = 12, a byte of 30 asks for 30 % 13 = 4
        // characters, or fewer if fewer remain. std::min takes n by reference, so it sees the
        // count after Byte has taken the length byte.
        const size_t len = std::min<size_t>(Byte() % (most + 1), n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
};

// One model entry; type says which of i, f and s counts, and the others keep their defaults.
struct Value {
    PrefType type;
    int i = 0;
    float f = 0.0f;
    std::string s;
};

// Aborts unless store and model agree on one key, including on its absence.
void Same(const PrefsStore& store, const std::map<std::string, Value>& model, const std::string& key) {
    const auto it = model.find(key);
    const auto type = store.GetType(key);
    if ((it == model.end()) != !type) std::abort();
    // Absent on both sides; past this point type holds a value and may be dereferenced.
    if (it == model.end()) return;
    const Value& v = it->second;
    if (*type != v.type) std::abort();
    if (v.type == PrefType::Int && store.GetInt(key) != v.i) std::abort();
    // Exact comparison without a tolerance: a float must come back from the store unchanged.
    if (v.type == PrefType::Float && !(store.GetFloat(key) == v.f)) std::abort();
    if (v.type == PrefType::String && store.GetString(key) != v.s) std::abort();
}

// The model changes only when the store reports success, so a refused write or delete must leave
// the old value readable.
void Operations(const std::filesystem::path& dir, Reader in) {
    std::map<std::string, Value> model;
    {
        // The inner scope destroys this store before the directory is opened again, so the final
        // comparison reads from a newly opened store.
        std::unique_ptr<PrefsStore> store = OpenPrefsStore(dir);
        // A null pointer or another PrefsStore implementation fails here; a fresh directory must
        // give the SQLite one.
        if (!dynamic_cast<SqlitePrefsStore*>(store.get())) std::abort();
        for (int op = 0; op < 64 && in.n; ++op) {
            const uint8_t kind = in.Byte() % 6;
            const std::string key = in.Text(12);
            switch (kind) {
                case 0: {
                    // Covers both signs: byte 0 gives -9000, byte 255 gives 33405 - 9000 = 24405.
                    const int v = static_cast<int>(in.Byte()) * 131 - 9000;
                    if (store->SetInt(key, v)) model[key] = {PrefType::Int, v, 0.0f, {}};
                    break;
                }
                case 1: {
                    const float v = static_cast<float>(in.Byte()) / 7.0f - 11.0f;
                    if (store->SetFloat(key, v)) model[key] = {PrefType::Float, 0, v, {}};
                    break;
                }
                case 2: {
                    const std::string v = in.Text(40);
                    if (store->SetString(key, v)) model[key] = {PrefType::String, 0, 0.0f, v};
                    break;
                }
                case 3:
                    if (store->DeleteKey(key)) model.erase(key);
                    break;
                case 4: {
                    // The batch lives to the end of this block, so Same runs after its destructor.
                    // Same looks at key only; the "+" partner is compared after the reopening, if
                    // it is still in the model.
                    PrefsBatch batch(*store);
                    const int v = static_cast<int>(in.Byte());
                    if (store->SetInt(key, v)) model[key] = {PrefType::Int, v, 0.0f, {}};
                    if (store->SetInt(key + "+", v + 1)) model[key + "+"] = {PrefType::Int, v + 1, 0.0f, {}};
                    break;
                }
                default:
                    // Clears for byte values divisible by 16, so the model can usually grow. A
                    // used-up input yields 0 and clears too.
                    if (in.Byte() % 16 == 0 && store->DeleteAll()) model.clear();
                    break;
            }
            Same(*store, model, key);
        }
    }
    std::unique_ptr<PrefsStore> again = OpenPrefsStore(dir);
    if (!dynamic_cast<SqlitePrefsStore*>(again.get())) std::abort();
    for (const auto& [key, value] : model) Same(*again, model, key);
}

void DamagedPrefs(const std::filesystem::path& dir, Reader in) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the store opens the file.
    std::ofstream(dir / kPrefsFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(in.p), static_cast<std::streamsize>(in.n));
    std::unique_ptr<PrefsStore> store = OpenPrefsStore(dir);
    if (!store || !store->SetInt("levelAt", 3) || store->GetInt("levelAt") != 3) std::abort();
}

void DamagedBoards(const std::filesystem::path& dir, Reader in) {
    std::ofstream(dir / LocalGameServices::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(in.p), static_cast<std::streamsize>(in.n));
    Engine engine;
    LocalGameServices boards(dir, MakeGameServicesCatalogue(), LocalGameServicesSettings{"fuzz"});
    // Accepts every score, so the verifier can't be the reason that one isn't stored.
    boards.SetVerifier([](const ScoreSubmission&) { return ScoreResult{true, {}}; });
    boards.Authenticate(nullptr);
    boards.OnFrameBegin(engine);
    bool stored = false;
    boards.ReportScore({42000, std::string(GPGSIds::leaderboard_level[0]), "a track"},
                       [&](const ScoreResult& r) { stored = r.stored; });
    boards.OnFrameBegin(engine);
    // Checked only after the second OnFrameBegin, so the callback may run inside ReportScore or
    // during that frame.
    if (!stored) std::abort();
    // The results are ignored; the queries only have to get through on whatever the file left
    // behind.
    boards.GetLeaderboard(GPGSIds::leaderboard_level[0], 10);
    boards.GetAchievements();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    // Without a first byte there is no case to pick, and data[0] must not be read.
    if (size == 0) return 0;
    // Built once per process; the process id keeps fuzzers running in parallel out of each other's
    // directories.
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("velmar-fuzz-stores-" + std::to_string(getpid()));
    // Emptied before each run, so no file from the previous input can influence this one.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Reader in{data + 1, size - 1};
    switch (data[0] % 3) {
        case 0:
            Operations(root, in);
            break;
        case 1:
            DamagedPrefs(root, in);
            break;
        default:
            DamagedBoards(root, in);
            break;
    }
    return 0;
}
