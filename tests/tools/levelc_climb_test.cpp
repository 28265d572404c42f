// The level tool's planks, ladders, nets and water: what it emits for them, that the emitted scene loads with
// the components wired (platform colliders, climbable and water layers), and how the gap report treats a
// pool swum across and a net crawled across.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/game_prefs.hpp"
#include "level/ladder.hpp"
#include "level/net.hpp"
#include "level/one_way_platform.hpp"
#include "levelc/level_source.hpp"
#include "platform/engine.hpp"
#include "platform/layers.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar::levels {
namespace {

// A plank with a ladder up through it, a net over a pit, and a pool between two banks.
const char* kClimbing = R"(level 9 "Climb" world 2
stars 50 65
leg a
|                                        |
|      =====                             |
|       H          NNNNN                  |
|       H          NNNNN                  |
|  S    H                       F        |
|###########     ######~~~~~~############|
|###########     ######~~~~~~############|
)";

std::map<std::string, nlohmann::json> ById(const std::string& sceneJson) {
    std::map<std::string, nlohmann::json> byId;
    const nlohmann::json scene = nlohmann::json::parse(sceneJson);
    for (const auto& o : scene["objects"]) byId[o["id"].get<std::string>()] = o;
    return byId;
}

TEST(LevelSourceClimbing, PlanksLaddersNetsAndWaterBecomeTheirObjects) {
    std::string error;
    auto level = ParseLevel(kClimbing, "c.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    auto byId = ById(exp->sceneJson);

    // The plank: 5 wide, its top at the top of row 5; the pass volume below it on a child.
    ASSERT_TRUE(byId.count("a.plank.1"));
    EXPECT_EQ(byId["a.plank.1"]["position"], nlohmann::json::parse("[8.5, 5.875, 0.0]"));
    EXPECT_EQ(byId["a.plank.1"]["colliders"][0]["size"], nlohmann::json::parse("[5.0, 0.25, 4.0]"));
    const auto& pass = byId["a.plank.1.pass"];
    EXPECT_EQ(pass["parent"], "a.plank.1");
    EXPECT_TRUE(pass["colliders"][0]["isTrigger"].get<bool>());
    EXPECT_EQ(pass["components"][0]["type"], "OneWayPlatform");
    EXPECT_EQ(pass["components"][0]["m_PlatformCollider"]["ref"], "a.plank.1");
    // Covering the plank and 2.5 below, up to just under its top (6).
    const float passTop =
        5.875f + pass["position"][1].get<float>() + pass["colliders"][0]["size"][1].get<float>() * 0.5f;
    EXPECT_NEAR(passTop, 5.95f, 1e-4f);

    // The ladder: cells 2..4 and through the plank in row 5, so its line runs from the middle of a hero
    // standing at its foot (3) to one standing 0.3 above the plank (7.3).
    const auto& ladder = byId["a.ladder.1"];
    EXPECT_EQ(ladder["layer"], "Climbable");
    EXPECT_EQ(ladder["components"][0]["type"], "Ladder");
    EXPECT_FLOAT_EQ(ladder["components"][0]["m_Height"].get<float>(), 4.3f);
    EXPECT_FLOAT_EQ(ladder["position"][1].get<float>(), 5.15f);
    EXPECT_GT(ladder["components"].size(), 6u) << "rails and rungs";

    const auto& net = byId["a.net.1"];
    EXPECT_EQ(net["layer"], "Climbable");
    EXPECT_EQ(net["components"][0]["m_Width"], 5.0);
    EXPECT_EQ(net["components"][0]["m_Height"], 0.0)
        << "two rows: the hero's whole body on them, his middle at 4";
    EXPECT_EQ(net["position"][1], 4.0);
    EXPECT_EQ(net["components"][1]["type"], "LineRenderer");

    const auto& water = byId["a.water.1"];
    EXPECT_EQ(water["layer"], "Water");
    EXPECT_EQ(water["scale"], nlohmann::json::parse("[6.0, 2.0, 4.0]"));
    EXPECT_TRUE(byId.count("a.pool.1")) << "a floor under water on the bottom row";

    // Gaps: the pit under the net is crawled, the pool swum (its banks are level with the surface).
    ASSERT_EQ(exp->gaps.size(), 2u);
    EXPECT_EQ(exp->gaps[0].bridgedBy, "");
    EXPECT_TRUE(exp->gaps[0].withinReach);
    EXPECT_EQ(exp->gaps[1].bridgedBy, "water");
    EXPECT_TRUE(exp->gaps[1].withinReach);
}

TEST(LevelSourceClimbing, APitUnderANetIsCrawledAndABankTooHighAboveThePoolIsReported) {
    // clang-format off
    const std::string top =
        "level 11 \"W\" world 2\nstars 10 20\nleg a\n"
        "|                         NNNNNNNNNNNNNNNNNNNNNNNNNNNN             |\n"
        "|                         NNNNNNNNNNNNNNNNNNNNNNNNNNNN             |\n";
    const std::string lowBank =
        "|S                                                          F      |\n"
        "|####~~~~~~~~~~###########                            #############|\n"
        "|####~~~~~~~~~~###########                            #############|\n";
    const std::string highBank =
        "|              ###                                                 |\n"
        "|              ###                                                 |\n"
        "|S             ###                                          F      |\n"
        "|####~~~~~~~~~~###########                            #############|\n"
        "|####~~~~~~~~~~###########                            #############|\n";
    // clang-format on
    std::string error;
    auto level = ParseLevel(top + lowBank, "w.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    ASSERT_EQ(exp->gaps.size(), 2u);
    EXPECT_EQ(exp->gaps[0].bridgedBy, "water");
    EXPECT_TRUE(exp->gaps[0].withinReach) << "the banks are level with the surface";
    EXPECT_EQ(exp->gaps[1].bridgedBy, "net");
    EXPECT_EQ(exp->gaps[1].width, 28);
    EXPECT_TRUE(exp->gaps[1].withinReach) << "too wide to jump, but crawled";
    EXPECT_TRUE(exp->warnings.empty());

    level = ParseLevel(top + highBank, "w.lvl", error);
    ASSERT_TRUE(level) << error;
    exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    ASSERT_EQ(exp->gaps.size(), 2u);
    EXPECT_EQ(exp->gaps[0].bridgedBy, "water");
    EXPECT_EQ(exp->gaps[0].deltaHeight, 3);
    EXPECT_FALSE(exp->gaps[0].withinReach) << "3 above the surface needs a ledge";
    ASSERT_EQ(exp->warnings.size(), 1u);
    EXPECT_NE(exp->warnings[0].find("higher above the surface than a swimmer climbs out"), std::string::npos);
}

TEST(LevelSourceClimbing, TheEmittedSceneLoadsWithItsPiecesWired) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    std::string error;
    auto level = ParseLevel(kClimbing, "c.lvl", error);
    ASSERT_TRUE(level) << error;
    auto exp = ExpandLevel(*level, error);
    ASSERT_TRUE(exp) << error;
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "levelc_climb.json";
    std::ofstream(file) << exp->sceneJson;

    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    ASSERT_TRUE(engine.LoadSceneFile(file.string()))
        << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    Scene& scene = engine.GetActiveScene();
    const auto platforms = scene.FindComponents<OneWayPlatform>();
    ASSERT_EQ(platforms.size(), 1u);
    ASSERT_NE(platforms[0]->m_PlatformCollider.Get(), nullptr);
    EXPECT_FALSE(platforms[0]->m_PlatformCollider->IsTrigger());
    EXPECT_TRUE(platforms[0]->GetSceneObject().GetComponent<Collider>()->IsTrigger());
    for (const Ladder* l : scene.FindComponents<Ladder>()) {
        EXPECT_EQ(l->GetSceneObject().GetLayer(), Layers::NameToLayer("Climbable"));
        EXPECT_TRUE(l->GetSceneObject().GetComponent<Collider>()->IsTrigger());
    }
    EXPECT_EQ(scene.FindComponents<Ladder>().size(), 1u);
    EXPECT_EQ(scene.FindComponents<Net>().size(), 1u);
    engine.RunFrame(1.0 / 60.0);
    for (const LogLine& line : Log::Lines())
        if (line.level == LogLevel::Error) ADD_FAILURE() << line.text;
}

}  // namespace
}  // namespace velmar::levels
