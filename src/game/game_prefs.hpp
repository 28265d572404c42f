#pragma once
// The engine service through which game components reach the run's preference store. The app adds it
// with the store opened in the user data directory; tests add one holding an in-memory store.
#include <memory>

#include "platform/engine.hpp"
#include "platform/prefs/prefs_store.hpp"

namespace velmar {

class GamePrefs : public EngineService {
public:
    explicit GamePrefs(std::unique_ptr<PrefsStore> store) : m_Store(std::move(store)) {}
    PrefsStore& Store() { return *m_Store; }

private:
    std::unique_ptr<PrefsStore> m_Store;
};

// The run's store, or null (with one error line per run) when the app added none.
PrefsStore* FindPrefs(Engine& engine);

}  // namespace velmar
