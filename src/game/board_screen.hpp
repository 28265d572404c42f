#pragma once
// The in-game leaderboard and achievement screens: when the game-services client is asked to show one
// (LevelSelection.ShowLeaderBoard / ShowAchivment), this panel fills its texts from the client and opens.
#include <string>

#include "platform/component.hpp"
#include "platform/scene.hpp"
#include "services/game_services.hpp"

namespace velmar {

class BoardScreen : public Component {
public:
    void Show(const ServicesScreenRequest& request);
    void Close();
    bool IsOpen() const;
    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetRows() const { return m_Rows; }

    void Reflect(FieldVisitor& v) override;
    void OnFrame() override;

    Ref<SceneObject> panel;
    Ref<SceneObject> titleText;
    Ref<SceneObject> rowsText;
    // Rows of one leaderboard shown.
    int maxRows = 10;

private:
    std::string m_Title;
    std::string m_Rows;
};

}  // namespace velmar
