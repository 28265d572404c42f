#pragma once
// The local game-services backend: sign-in is a local profile, and the leaderboards and achievements of the
// catalogue the game passes in are kept in SQLite (boards.db in the data directory, bound parameters only,
// each write in its own transaction). A score is kept only when the verifier the game installs accepts its
// run (the game re-simulates the track headless); without a verifier no score is kept. Callbacks are queued
// and delivered at the start of the next frame, on the main loop. Tests pick outcomes with the switches in
// LocalGameServicesSettings.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/game_services_client.hpp"

struct sqlite3;

namespace velmar {

struct LocalGameServicesSettings {
    // The local profile's name; empty takes $USER, else "Player".
    std::string profileName;
    SignInStatus signInResult = SignInStatus::Success;
    // Every report fails (as a network error would).
    bool failReports = false;
};

class LocalGameServices final : public GameServicesClient {
public:
    // `dataDir` empty keeps the boards in memory (tests); a file that cannot be opened is logged and the
    // boards are kept in memory for the run. Reports to ids outside `catalogue` are refused.
    LocalGameServices(const std::filesystem::path& dataDir, GameServicesCatalogue catalogue,
                      LocalGameServicesSettings settings = {});
    ~LocalGameServices() override;

    void SetDebugLogging(bool on) override { m_DebugLog = on; }
    void Activate() override { m_Active = true; }
    bool IsAuthenticated() const override { return m_SignedIn; }
    void Authenticate(std::function<void(SignInStatus)> done) override;
    void ReportScore(ScoreSubmission submission, std::function<void(const ScoreResult&)> done) override;
    // The check every submitted run must pass before its time is kept.
    void SetVerifier(ScoreVerifier verifier) { m_Verifier = std::move(verifier); }
    void ReportProgress(std::string_view achievementId, double percent,
                        std::function<void(bool)> done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI(std::string_view boardId) override;

    std::vector<LeaderboardRow> GetLeaderboard(std::string_view boardId, int maxRows) const override;
    std::vector<AchievementRow> GetAchievements() const override;
    std::optional<ServicesScreenRequest> TakeScreenRequest() override;

    void OnFrameBegin(Engine& engine) override;

    LocalGameServicesSettings& Settings() { return m_Settings; }
    const std::string& GetProfileName() const { return m_Profile; }
    bool IsActive() const { return m_Active; }
    // Calls queued for the next frame.
    size_t GetPendingCallbacks() const { return m_Pending.size(); }
    int GetScoresReported() const { return m_ScoresReported; }

    inline static constexpr const char* kFileName = "boards.db";

private:
    bool Exec(const char* sql);
    bool StoreScore(std::string_view boardId, int64_t score);
    bool StoreProgress(std::string_view achievementId, double percent);
    void Debug(const std::string& line) const;

    GameServicesCatalogue m_Catalogue;
    LocalGameServicesSettings m_Settings;
    std::filesystem::path m_File;
    sqlite3* m_Db = nullptr;
    std::string m_Profile;
    bool m_DebugLog = false;
    bool m_Active = false;
    bool m_SignedIn = false;
    int m_ScoresReported = 0;
    std::deque<std::function<void()>> m_Pending;
    ScoreVerifier m_Verifier;
    std::optional<ServicesScreenRequest> m_Screen;
};

}  // namespace velmar
