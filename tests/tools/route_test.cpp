// Route plans: the cue language, playing a plan through the real game to a recorded track that replays the
// same run, what a failed run reports, the target times a route suggests, and the committed plans, each of
// which must still record its level's committed track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "levelc/level_source.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "route/level_session.hpp"
#include "route/route_player.hpp"
#include "route/star_targets.hpp"

namespace velmar::route {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a committed track that was
// never written shows up below as a mismatch of texts.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RoutePlan, ReadsCuesOfConditionsAndActions) {
    const char* text = R"(# a comment
route level 4
seed 7
right bot
x>=a:40 grounded jump 12          # trailing comment
wall airborne stick -1 0.5 press Crouch 3
module=LedgeHang steps=2 time>=1.5 up hold Dash release Dash aim 1 -1 nobot
y<=b:2.5 x<=b:-3 falling rising edge left down level stop
)";
    std::string error;
    const auto plan = ParseRoutePlan(text, "t.route", error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->level, 4);
    EXPECT_EQ(plan->seed, 7u);
    ASSERT_EQ(plan->cues.size(), 5u);
    using C = Condition::Kind;
    using A = Action::Kind;
    EXPECT_TRUE(plan->cues[0].conditions.empty());
    ASSERT_EQ(plan->cues[0].actions.size(), 2u);
    EXPECT_EQ(plan->cues[0].actions[1].kind, A::Bot);
    const Cue& jump = plan->cues[1];
    ASSERT_EQ(jump.conditions.size(), 2u);
    EXPECT_EQ(jump.conditions[0].kind, C::XAtLeast);
    EXPECT_EQ(jump.conditions[0].leg, "a");
    EXPECT_EQ(jump.conditions[0].value, 40.0f);
    // "jump 12" is stored as a Press of the button "Jump" with the step count as its value.
    EXPECT_EQ(jump.actions.at(0).kind, A::Press);
    EXPECT_EQ(jump.actions[0].button, "Jump");
    EXPECT_EQ(jump.actions[0].value, 12.0f);
    // Lines count from 1 over the whole text, comments included, and the kept text loses its
    // trailing comment and the blanks before it.
    EXPECT_EQ(jump.line, 5);
    EXPECT_EQ(jump.text, "x>=a:40 grounded jump 12");
    // `stick H V` sets both axes.
    const Cue& wall = plan->cues[2];
    ASSERT_EQ(wall.actions.size(), 3u);
    EXPECT_EQ(wall.actions[0].kind, A::Horizontal);
    EXPECT_EQ(wall.actions[0].value, -1.0f);
    EXPECT_EQ(wall.actions[1].kind, A::Vertical);
    EXPECT_EQ(wall.actions[1].value, 0.5f);
    EXPECT_EQ(wall.actions[2].button, "Crouch");
    const Cue& hang = plan->cues[3];
    EXPECT_EQ(hang.conditions[0].name, "LedgeHang");
    EXPECT_EQ(hang.conditions[1].value, 2.0f);
    EXPECT_EQ(hang.conditions[2].kind, C::TimeAtLeast);
    // The five are up, hold, release, aim and nobot. Unlike stick, aim stays one action and
    // carries its second number in value2.
    ASSERT_EQ(hang.actions.size(), 5u);
    EXPECT_EQ(hang.actions[3].kind, A::Aim);
    EXPECT_EQ(hang.actions[3].value2, -1.0f);
    EXPECT_EQ(plan->cues[4].conditions[1].kind, C::XAtMost);
    EXPECT_EQ(plan->cues[4].conditions[1].value, -3.0f);

    const auto course =
        ParseRoutePlan("route scene content/scenes/course_walls.json\nright\n", "c.route", error);
    // A scene plan leaves the level at 0, which is outside the 1 to 24 a level plan accepts, so
    // the two kinds can be told apart.
    ASSERT_TRUE(course) << error;
    EXPECT_EQ(course->level, 0);
    EXPECT_EQ(course->sceneFile, "content/scenes/course_walls.json");
}

TEST(RoutePlan, BadPlansNameTheFileTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"right\n",                                "t.route:1: the plan must start with its \"route\" line"},
        {"",                                       "t.route:1: missing the \"route\" line"},
        {"route level 25\n",                       "t.route:1: expected: route level N (1..24) or route scene FILE"},
        {"route level 1\nroute level 2\n",         "t.route:2: a second \"route\" line"},
        {"route level 1\nx>=a40 right\n",          "t.route:2: \"x>=a40\" is not a position"},
        {"route level 1\nx>=a:4x right\n",         "t.route:2: \"x>=a:4x\" is not a position"},
        {"route level 1\ngrounded\n",              "t.route:2: a cue needs an action"},
        {"route level 1\njump\n",                  "t.route:2: expected: jump STEPS"},
        {"route level 1\njump 0\n",                "t.route:2: expected: jump STEPS"},
        {"route level 1\npress Jump\n",            "t.route:2: expected: press BUTTON STEPS"},
        {"route level 1\nstick 2 0\n",             "t.route:2: expected: stick H V (each from -1 to 1)"},
        {"route level 1\nright grounded\n",        "t.route:2: condition \"grounded\" after an action"},
        {"route level 1\nsprint\n",                "t.route:2: unknown word \"sprint\""},
        {"route level 1\nsteps=x right\n",         "t.route:2: \"steps=x\": the steps must be a whole number from 1"},
        {"route level 1\nseed -1\n",               "t.route:2: expected: seed N"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string error;
        // EXPECT, not ASSERT, so that one plan wrongly accepted does not keep the later cases from
        // running.
        EXPECT_FALSE(ParseRoutePlan(c.text, "t.route", error)) << c.text;
        // rfind from position 0 can match only at the start, so this is a prefix test: the parser
        // may add detail after the expected words.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

// A small course: a step up, a low tunnel to crawl or slide through, a needle strip to hop, the finish.
const char* kCourse = R"(course route "Route" world 1
stars 30 40
lock Sprint Dash DoubleJump Jetpack WallStick WallSlide WallJump WallRun WallClimb LedgeHang EdgeClimb EdgeJump DropDown Swim LadderClimb NetClimb Zipline
leg a
|                                                              |
|                                                              |
|                                                              |
|                          ##########                          |
|                          ##########                          |
|  S                                          ^^^        F    |
|            ##################################################|
|##############################################################|
)";

// Compiles kCourse to scene JSON in the test's temporary directory. The unnamed stream is
// destroyed at the end of its statement, so the file is flushed and closed before the path is
// returned. Callers pass different names so that their files do not overwrite each other.
fs::path WriteCourse(const std::string& name) {
    std::string error;
    auto level = levels::ParseLevel(kCourse, "route.lvl", error);
    EXPECT_TRUE(level) << error;
    auto expansion = levels::ExpandLevel(*level, error);
    EXPECT_TRUE(expansion) << error;
    const fs::path path = fs::path(testing::TempDir()) / name;
    std::ofstream(path) << expansion->sceneJson;
    return path;
}

RoutePlan Plan(const std::string& cues, const fs::path& scene) {
    std::string error;
    auto plan = ParseRoutePlan("route scene " + scene.string() + "\n" + cues, "t.route", error);
    EXPECT_TRUE(plan) << error;
    return plan ? *plan : RoutePlan{};
}

// Plays the plan once to get a track, then feeds that track to a fresh session and compares the
// finish and the level time, so the recording has to hold all the input the run depended on.
TEST(RoutePlayer, PlaysAPlanToTheFinishAndItsTrackReplaysTheSameRun) {
    const fs::path scene = WriteCourse("route_course.json");
    const RoutePlan plan = Plan(R"(right
x>=a:8 jump 12            # up the step
x>=a:21 hold Crouch       # into the tunnel
x>=a:37 release Crouch
x>=a:42 jump 8            # over the needles
)",
                                scene);
    const RouteResult r = PlayRoute(plan);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.died);
    // All five cues fired: the opening "right" and the four that wait on a position.
    EXPECT_EQ(r.cuesDone, 5);
    // count asks whether the name is there at all, not for how many steps. Sliding or crouching
    // through the tunnel both pass, since which one happens depends on the hero's speed.
    EXPECT_GT(r.moduleSteps.count("Slide") + r.moduleSteps.count("Crouch"), 0u)
        << "the tunnel was not crawled";
    ASSERT_TRUE(r.track);
    // The name comes from the scene, whose header reads "course route", and not from the file,
    // which is called route_course.json.
    EXPECT_EQ(r.track->scene, "course_route");
    // The plan has no seed line, so this is the seed a run gets by default.
    EXPECT_EQ(r.track->seed, 1u);

    // The recorded track, replayed as the tests replay level routes, reaches the finish at the same time.
    LevelSession replay(std::make_unique<ScriptedInputDevice>(*r.track));
    std::string error;
    ASSERT_TRUE(replay.LoadSceneFile(scene.string(), error)) << error;
    Engine& engine = replay.GetEngine();
    FinishLevel* finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    // Stops at the finish or when the track runs out, so a replay that goes astray fails the check
    // below instead of looping forever. The level time counts frame time, so the frame length used
    // here bears on the time compared at the end.
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) < r.track->EndStep() &&
           !finish->HasFinished())
        engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(finish->HasFinished());
    ASSERT_NE(LevelTimer::levelTime.Get(), nullptr);
    EXPECT_NEAR(LevelTimer::levelTime->time, r.levelTime, 1e-4f);
}

// The last two cases get through the parser, which has no level to check against: an unknown leg
// or button comes out as a failure of the run.
TEST(RoutePlayer, AFailedRunSaysWhatItWaitedOnAndWhereTheHeroWas) {
    const fs::path scene = WriteCourse("route_fail.json");
    struct Case {
        const char* cues;
        bool died;
        std::vector<std::string> says;
    };
    // Each case lists fragments that must all appear in the one failure text. In the first, the
    // step's face is at column 12 and the hero's position stops 0.25 short of it, at 11.75. In the
    // second, "hero at a:4" is cut short on purpose, so that a position in the forties, where the
    // needles are, matches without fixing the exact place of death.
    const Case cases[] = {
        // Runs into the step: stuck at its foot while the cue waits for a module never used.
        {"right\nmodule=LedgeHang up\n",
         false,
         {"not finished within 4 s", "waiting on line 3", "hero at a:11.75"}},
        // Crawls through the tunnel and runs into the needles.
        {"right\nx>=a:8 jump 12\nx>=a:21 hold Crouch\nx>=a:37 release Crouch\n",
         true,
         {"the hero died", "all cues done", "hero at a:4"}},
        {"right\nx>=z:10 jump 5\n", false, {"the level has no leg \"z\"", "waiting on line 3"}},
        {"right\npress Throw 2\n", false, {"the hero has no button \"Throw\""}},
    };
    for (const Case& c : cases) {
        PlayOptions options;
        // Ends the stuck runs early; the first case expects this number in its message as "within
        // 4 s".
        options.maxSeconds = 4.0;
        const RouteResult r = PlayRoute(Plan(c.cues, scene), options);
        EXPECT_FALSE(r.finished) << c.cues;
        EXPECT_EQ(r.died, c.died) << c.cues;
        for (const std::string& s : c.says) EXPECT_NE(r.failure.find(s), std::string::npos) << r.failure;
    }
}

TEST(StarTargets, SitOnMultiplesOfTwoAndAHalfAboveTheRoute) {
    struct Case {
        float route, three, two;
    };
    // clang-format off
    const Case cases[] = {
        {37.0f,  45.0f, 55.0f},   // 1.22x and 1.49x
        {40.0f,  47.5f, 60.0f},   // 1.15x exactly lands on a multiple
        {18.0f,  22.5f, 27.5f},   // short: 1.25x, the first multiple above 1.15x
        {60.1f,  70.0f, 87.5f},
        {4.0f,   5.0f,  7.5f},    // 2 stars at least a step above 3 stars
    };
    // clang-format on
    for (const Case& c : cases) {
        // Multiples of 2.5 are exact in a float, so the targets can be compared with plain
        // equality.
        const StarTargets t = SuggestStarTargets(c.route);
        EXPECT_EQ(t.threeStars, c.three) << c.route;
        EXPECT_EQ(t.twoStars, c.two) << c.route;
        // Holds the table to the shared constant as well: the route may take at most that share of
        // the three-star time. The tightest row is 60.1 against 70, a share of about 0.859, so a
        // constant below that fails here.
        EXPECT_LE(c.route, kRouteShareOfThreeStars * t.threeStars) << c.route;
    }
}

// Each plan in content/routes still plays to its level's finish and records exactly the committed track, so a
// track is never left stale after its plan changed.
TEST(RoutePlans, EachPlanRecordsItsCommittedTrack) {
    // The content directory is set by the build, so the test does not depend on where it is
    // started.
    const fs::path content = VELMAR_CONTENT_DIR;
    int plans = 0;
    for (const auto& e : fs::directory_iterator(content / "routes")) {
        if (e.path().extension() != ".route") continue;
        // Counted so that an empty directory, or one whose plans have another extension, cannot
        // pass without playing anything.
        ++plans;
        SCOPED_TRACE(e.path().string());
        std::string error;
        const auto plan = ReadRoutePlan(e.path(), error);
        // A plan that does not parse or finish ends the whole test here, while a stale track
        // further down is reported and the loop goes on to the next plan.
        ASSERT_TRUE(plan) << error;
        const RouteResult r = PlayRoute(*plan);
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        ASSERT_TRUE(r.track);
        // Plan and track are paired by file name: routes/NAME.route belongs to tracks/NAME.track,
        // so renaming one means renaming the other.
        const fs::path track = content / "tracks" / (e.path().stem().string() + ".track");
        // Compares the formatted text, not the parsed input, so a change to the track format also
        // makes the committed tracks stale.
        EXPECT_EQ(FormatTrack(*r.track), ReadFile(track))
            << track << " is stale: run velmar-route " << e.path().string();
    }
    EXPECT_GE(plans, 1);
}

}  // namespace
}  // namespace velmar::route
