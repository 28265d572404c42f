/*
 * Turns a request held by the game-services client into two blocks of text and an open panel. Each
 * frame polls the client for a request and passes it to Show, which builds the title and rows for
 * that kind of screen, writes them to the scene's text objects and then activates the panel. The
 * finished strings stay in the component for the getters, and Close hides the panel without
 * clearing them.
 */
#include "game/board_screen.hpp"

#include <cstdio>

#include "game/progress.hpp"
#include "game/ui_bridge.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "services/gpgs_ids.hpp"

namespace velmar {
namespace {

std::string RowText(const LeaderboardRow& row) {
    char buf[160];
    // Names are padded and cut to 24 bytes, so a long one cannot push the score out of its column.
    std::snprintf(buf, sizeof buf, "#%-3d %-24.24s %s", row.rank, row.player.c_str(),
                  FormatScore(row.score).c_str());
    return buf;
}

}  // namespace

void BoardScreen::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("panel", panel);
    v.Field("titleText", titleText);
    v.Field("rowsText", rowsText);
    v.Field("maxRows", maxRows);
}

void BoardScreen::OnFrame() {
    GameServicesClient* client = GetEngine().GetService<GameServicesClient>();
    if (!client) return;
    if (std::optional<ServicesScreenRequest> request = client->TakeScreenRequest()) Show(*request);
}

void BoardScreen::Show(const ServicesScreenRequest& request) {
    GameServicesClient* client = GetEngine().GetService<GameServicesClient>();
    if (!client) return;
    // The cases below append to the rows, so text from the previous screen has to go first.
    m_Rows.clear();
    switch (request.kind) {
        case ServicesScreenRequest::Kind::Leaderboard: {
            const int level = GPGSIds::LevelOfBoard(request.boardId);
            m_Title = "Leaderboard - Level " + std::to_string(level);
            for (const LeaderboardRow& row : client->GetLeaderboard(request.boardId, maxRows))
                m_Rows += RowText(row) + "\n";
            if (m_Rows.empty()) m_Rows = "No times yet.";
            break;
        }
        case ServicesScreenRequest::Kind::AllLeaderboards: {
            m_Title = "Leaderboards - best of each level";
            for (int level = 1; level <= kLevelCount; ++level) {
                // Levels count from 1 and the board array from 0: level 1 reads entry 0.
                const auto rows =
                    client->GetLeaderboard(GPGSIds::leaderboard_level[static_cast<size_t>(level - 1)], 1);
                // A level without a time gets no line, and rows[0] below is read for non-empty
                // results alone.
                if (rows.empty()) continue;
                char buf[160];
                std::snprintf(buf, sizeof buf, "Level %-3d %-24.24s %s", level, rows[0].player.c_str(),
                              FormatScore(rows[0].score).c_str());
                m_Rows += std::string(buf) + "\n";
            }
            if (m_Rows.empty()) m_Rows = "No times yet. Finish a level to set one.";
            break;
        }
        case ServicesScreenRequest::Kind::Achievements: {
            m_Title = "Achievements";
            for (const AchievementRow& a : client->GetAchievements()) {
                char buf[160];
                // snprintf ends the line at 159 bytes, so an overlong title loses its tail, and
                // the percentage with it.
                std::snprintf(buf, sizeof buf, "%s  %s  (%.0f%%)", a.unlocked ? "\u2605" : "\u2606",
                              a.title.c_str(), a.percent);
                m_Rows += std::string(buf) + "\n";
            }
            break;
        }
    }
    SetObjectText(titleText.Get(), m_Title);
    SetObjectText(rowsText.Get(), m_Rows);
    if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void BoardScreen::Close() {
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

bool BoardScreen::IsOpen() const {
    const SceneObject* p = panel.Get();
    return p && p->IsActiveSelf();
}

VELMAR_REGISTER_COMPONENT(BoardScreen);
VELMAR_REGISTER_METHOD(BoardScreen, Close);

}  // namespace velmar
