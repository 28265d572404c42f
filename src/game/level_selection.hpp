#pragma once
// Reads and writes the player's progress in the menu (scene 0: unlocks the level buttons, shows stars,
// best times and the star total, lifts the world locks, plays the opening story once) and in the results
// scene (scene 1: keeps the best time, rates the run, shows the times and targets, submits the best time to
// the level's leaderboard and reports the world achievements). Its public methods start levels and open the
// service screens; scene data binds buttons to them.
#include <string>
#include <string_view>
#include <vector>

#include "game/progress.hpp"
#include "platform/component.hpp"
#include "platform/scene.hpp"
#include "services/game_services.hpp"

namespace velmar {

class RunRecorder;

class LevelSelection : public Component {
public:
    // The instance of the current scene.
    static Ref<LevelSelection> level;

    void StartLevel();
    // Plays the level with this build index (the argument is its decimal text, as buttons pass it).
    void StartSelectedLevel(std::string_view index);
    void StartSelectedLevelIndex(int index);
    void RestartLevel();
    void DisplayLevels();
    void PlayStory();
    void CalculateScore();
    // The menu's two panels, switched without leaving the scene.
    void ShowLevelPanel();
    void ShowMainPanel();

    void LogInToGooglePlay();
    void ProcessAuthentication(SignInStatus status);
    void PushScoreToLeaderboard();
    void LeaderBoardUpdate(bool success);
    void CheckedAchivmentUnlocked();
    void ShowAchivment();
    void ShowLeaderBoard();

    // The results scene's reading of the last run (for tests and the board screen).
    const RunOutcome& GetRunOutcome() const { return m_Outcome; }

    void Reflect(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFirstStep() override;
    void OnDestroy() override;

    bool connectedToGooglePlay = false;
    // Button i is level i + 1. Children: 1 the empty-rating mark, 2..4 the one- to three-star marks, and
    // (when present) 5 a text for the level's best time.
    std::vector<Ref<SceneObject>> lvlButtons;
    Ref<SceneObject> levelPanel;
    Ref<SceneObject> mainPanel;
    std::vector<LevelRecord> levels;
    int levelAt = 0;
    int maxLevelReached = 0;
    int totalStars = 0;
    Ref<SceneObject> totalStarsText;
    // World locks in world order: the panels over world 2, then the one over world 3 last.
    std::vector<Ref<SceneObject>> lockingPanels;
    Ref<SceneObject> currentLevelText;
    Ref<SceneObject> levelTimeText;
    Ref<SceneObject> fullStars;
    Ref<SceneObject> twoStars;
    Ref<SceneObject> bestLevelTimeText;
    std::vector<Ref<SceneObject>> stars;
    int currentStars = 0;
    std::string leaderBoardId;
    Ref<SceneObject> story;
    Ref<SceneObject> character;
    Ref<SceneObject> storyCamera;
    Ref<SceneObject> floatie;

    // Why the finished run cannot go to the leaderboard with its track (empty: it can): a board takes only
    // a run it can re-simulate from its start, and no assisted run.
    static std::string WhyRunIsNotSent(const RunRecorder* recorder, int level, float bestTime);

private:
    void EnterAnyScene();
    void EnterMenu();
    void EnterResults();
    GameServicesClient* Services();

    bool m_RunRated = false;
    RunOutcome m_Outcome;
};

// "45 sec", "52.5 sec": the shortest decimal form of a target time.
std::string TargetTimeText(float seconds);
// "Best Time: mm:ss:hh" of a best time in seconds.
std::string BestTimeText(float seconds);
// "Level 2 - 11".
std::string LevelTitleText(int level);

}  // namespace velmar
