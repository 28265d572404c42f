// Every scene of the game's build list that exists loads (the loader refuses unknown types, fields and
// dangling references), and every level has a hero start, a finish and a route whose gaps are within the
// world's sizing of the hero's reach, asks for no jump beyond its world's sizing rule and cannot be finished
// without the moves its shrines teach. Every level and test course catches every fall under its lowest
// ground, and its props are wired to what they act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "character/character_controller_base.hpp"
#include "game/custom_teleporter.hpp"
#include "game/finish_level.hpp"
#include "game/flickering_light.hpp"
#include "game/game_prefs.hpp"
#include "game/level_selection.hpp"
#include "game/level_transition.hpp"
#include "game/progress.hpp"
#include "game/respawn_player.hpp"
#include "game/scene_loader.hpp"
#include "game/simple_collectible_script.hpp"
#include "game/spike_trap_demo.hpp"
#include "game/trap_door_demo.hpp"
#include "game/turn_on_teleporter.hpp"
#include "level/backandforth.hpp"
#include "levelc/content_build.hpp"
#include "levelc/gap_report.hpp"
#include "levelc/level_reach.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

// What each prop needs from the level data to do anything, one failure per fault naming the object.
void CheckProps(Scene& scene) {
    auto named = [](const SceneObject& o) { return "\"" + o.GetName() + "\" (" + o.GetFileId() + ")"; };
    auto hasTrigger = [](const SceneObject& o, ColliderShape shape) {
        for (const Collider* c : o.GetComponents<Collider>())
            if (c->IsTrigger() && c->GetShape() == shape) return true;
        return false;
    };
    auto animated = [](const SceneObject* o) {
        const Animator* a = o ? o->GetComponent<Animator>() : nullptr;
        return a && !a->CurrentState().empty();
    };
    for (SceneObject* enemy : scene.FindObjectsWithTag("enemy")) {
        if (!enemy->IsActiveInHierarchy()) continue;
        EXPECT_NE(enemy->GetComponent<backandforth>(), nullptr) << named(*enemy) << ": an enemy patrols";
        EXPECT_NE(enemy->GetComponent<DeathTrigger>(), nullptr) << named(*enemy) << ": an enemy kills";
        EXPECT_TRUE(hasTrigger(*enemy, ColliderShape::Capsule))
            << named(*enemy) << ": a knife kills it by its capsule";
        EXPECT_TRUE(animated(enemy)) << named(*enemy) << ": it dies and attacks through its animator";
    }
    for (CustomTeleporter* pad : scene.FindComponents<CustomTeleporter>()) {
        const SceneObject& o = pad->GetSceneObject();
        EXPECT_FALSE(pad->destinationPad.empty()) << named(o) << ": a pad with nowhere to send";
        for (const Ref<SceneObject>& d : pad->destinationPad)
            EXPECT_TRUE(d && d->GetComponent<CustomTeleporter>())
                << named(o) << ": a destination that is no pad";
        EXPECT_NE(pad->objectTag, "if empty, any object will tp")
            << named(o) << ": its tag is left at the default";
        EXPECT_TRUE(hasTrigger(o, ColliderShape::Box)) << named(o) << ": a pad notices by its volume";
    }
    for (TurnOnTeleporter* s : scene.FindComponents<TurnOnTeleporter>()) {
        EXPECT_TRUE(s->Teleporter && s->Teleporter->GetComponent<CustomTeleporter>())
            << named(s->GetSceneObject()) << ": a switch powers a pad";
    }
    for (SimpleCollectibleScript* c : scene.FindComponents<SimpleCollectibleScript>()) {
        const SceneObject& o = c->GetSceneObject();
        const std::string who = named(o);
        EXPECT_TRUE(hasTrigger(o, ColliderShape::Sphere))
            << who << ": the hero collects it through its sphere";
        switch (c->CollectibleType) {
            case CollectibleTypes::Type1:
                EXPECT_TRUE(c->rock) << who << ": a Type1 drops a rock";
                break;
            case CollectibleTypes::Type2:
                EXPECT_FALSE(c->fireParticles.empty()) << who << ": a Type2 puts out fires";
                break;
            case CollectibleTypes::Type3:
            case CollectibleTypes::Type6:
                EXPECT_TRUE(animated(c->shajara.Get())) << who << ": a Type3 or Type6 fells a tree";
                break;
            case CollectibleTypes::Type4:
                EXPECT_TRUE(animated(c->floatie.Get())) << who << ": a Type4 moves a floatie";
                break;
            case CollectibleTypes::Type5: {
                const SceneObject* gate = c->gate.Get();
                bool solid = false;
                for (const Collider* b : gate ? gate->GetComponents<Collider>() : std::vector<Collider*>{})
                    solid = solid || (b->GetShape() == ColliderShape::Box && !b->IsTrigger());
                EXPECT_TRUE(solid) << who << ": a Type5 opens a gate that blocks the way";
                break;
            }
            case CollectibleTypes::NoType:
                break;
        }
        if (c->trapDoor) {
            EXPECT_TRUE(animated(c->trapDoor.Get())) << who << ": its trap door opens by its animator";
        }
    }
    for (TrapDoorDemo* d : scene.FindComponents<TrapDoorDemo>())
        EXPECT_TRUE(animated(&d->GetSceneObject()))
            << named(d->GetSceneObject()) << ": a trap door opens by its animator";
    for (SpikeTrapDemo* t : scene.FindComponents<SpikeTrapDemo>()) {
        EXPECT_TRUE(animated(&t->GetSceneObject()))
            << named(t->GetSceneObject()) << ": spikes rise by their animator";
        EXPECT_NE(t->GetComponent<DeathTrigger>(), nullptr) << named(t->GetSceneObject()) << ": spikes kill";
    }
    for (FlickeringLight* l : scene.FindComponents<FlickeringLight>())
        EXPECT_NE(l->GetComponent<Light>(), nullptr)
            << named(l->GetSceneObject()) << ": a flicker needs its light";
}

// How far beyond every piece of ground the fall catches reach across the play planes: a full running jump
// lands about 29 units out when it comes down 8 lower, so a hero who leaves any edge lands in a catch.
constexpr float kFallCatchReach = 30.0f;
// A play plane's depth: a piece of ground this deep along one horizontal axis and longer along the other
// lies across a plane running along the other, and the hero, held in the plane, leaves it only along that.
constexpr float kPlaneDepth = 4.0f;
constexpr float kDepthTolerance = 0.05f;

struct WorldBox {
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
};

// The world bounds of a collider as the scene placed it (rotation and scale of its object included).
WorldBox BoundsOf(const Collider& c) {
    const ColliderDesc& d = c.GetDesc();
    Vec3 half = d.size * 0.5f;
    if (d.shape == ColliderShape::Sphere) half = {d.radius, d.radius, d.radius};
    if (d.shape == ColliderShape::Capsule) {
        const float h = std::max(d.height * 0.5f, d.radius);
        half = {d.radius, d.radius, d.radius};
        (d.direction == 0 ? half.x : d.direction == 1 ? half.y : half.z) = h;
    }
    std::vector<Vec3> corners;
    if (d.shape == ColliderShape::ConvexHull || d.shape == ColliderShape::TriangleMesh) {
        corners = d.points;
    } else {
        for (int i = 0; i < 8; ++i)
            corners.push_back(d.center + Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                              i & 4 ? half.z : -half.z});
    }
    WorldBox b;
    const SceneObject& o = c.GetSceneObject();
    for (const Vec3& local : corners) {
        const Vec3 p = o.TransformPoint(local);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

// Where the rectangle [x0, x1] x [z0, z1] is not under any of the catches: the first uncovered point found,
// checked in the middle of every strip between the catches' edges.
std::optional<Vec2> Uncovered(float x0, float x1, float z0, float z1, const std::vector<WorldBox>& catches) {
    std::vector<float> xs = {x0, x1};
    for (const WorldBox& c : catches)
        for (float x : {c.min.x, c.max.x})
            if (x > x0 && x < x1) xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const float x = 0.5f * (xs[i] + xs[i + 1]);
        std::vector<std::pair<float, float>> spans;
        for (const WorldBox& c : catches)
            if (c.min.x <= x && x <= c.max.x) spans.emplace_back(c.min.z, c.max.z);
        std::sort(spans.begin(), spans.end());
        float reached = z0;
        for (const auto& [from, to] : spans) {
            if (from > reached) break;
            reached = std::max(reached, to);
        }
        if (reached < z1) return Vec2{x, reached};
    }
    return std::nullopt;
}

// Every fall ends in a catch: the trigger volumes that respawn the hero (RespawnPlayer) or restart his course
// (LevelTransition) that lie under the lowest ground together reach kFallCatchReach beyond every piece of
// ground (static or moving, not the hero's own nor loose props), so no hero falls for ever.
void CheckFallCatch(Scene& scene) {
    std::vector<WorldBox> ground, volumes;
    std::vector<const SceneObject*> groundObjects;
    for (Collider* c : scene.FindComponents<Collider>()) {
        const SceneObject& o = c->GetSceneObject();
        if (!o.IsActiveInHierarchy() || !c->IsEnabled()) continue;
        if (c->IsTrigger()) {
            if (o.GetComponent<RespawnPlayer>() || o.GetComponent<LevelTransition>())
                volumes.push_back(BoundsOf(*c));
            continue;
        }
        if (o.GetComponentInParent<CharacterControllerBase>()) continue;
        const Rigidbody* body = c->GetAttachedRigidbody();
        if (body && !body->IsKinematic()) continue;
        ground.push_back(BoundsOf(*c));
        groundObjects.push_back(&o);
    }
    ASSERT_FALSE(ground.empty()) << "no ground";
    float lowest = 1e30f;
    for (const WorldBox& g : ground) lowest = std::min(lowest, g.min.y);
    std::vector<WorldBox> catches;
    for (const WorldBox& v : volumes)
        if (v.max.y <= lowest) catches.push_back(v);
    ASSERT_FALSE(catches.empty()) << "no fall catch under the lowest ground (y " << lowest << ")";
    for (size_t i = 0; i < ground.size(); ++i) {
        const WorldBox& g = ground[i];
        const bool deepX = std::fabs(g.max.x - g.min.x - kPlaneDepth) < kDepthTolerance;
        const bool deepZ = std::fabs(g.max.z - g.min.z - kPlaneDepth) < kDepthTolerance;
        // Along the depth: the plane itself, less a rounding's width (its catch is as deep as the plane).
        const float reachX = deepX && !deepZ ? -kDepthTolerance : kFallCatchReach;
        const float reachZ = deepZ && !deepX ? -kDepthTolerance : kFallCatchReach;
        const std::optional<Vec2> hole =
            Uncovered(g.min.x - reachX, g.max.x + reachX, g.min.z - reachZ, g.max.z + reachZ, catches);
        EXPECT_FALSE(hole) << "a fall from \"" << groundObjects[i]->GetName() << "\" ("
                           << groundObjects[i]->GetFileId() << ") at x " << g.min.x << ".." << g.max.x
                           << ", z " << g.min.z << ".." << g.max.z << " is caught nowhere (x " << hole->x
                           << ", z " << hole->y << ")";
    }
}

TEST(SceneValidator, EveryBuildSceneLoadsAndEveryLevelHasStartFinishAndRoute) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    const std::filesystem::path scenes = std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes";
    std::vector<BuildEntry> build = {{"menu", (scenes / "menu.json").string()},
                                     {"results", (scenes / "results.json").string()}};
    for (int i = 1; i <= kLevelCount; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "level%02d", i);
        build.push_back({n, (scenes / (std::string(n) + ".json")).string()});
    }
    engine.SetBuildList(build);

    int levelsChecked = 0;
    for (int index = 0; index < static_cast<int>(build.size()); ++index) {
        const std::string& path = build[static_cast<size_t>(index)].path;
        // Menu and results must exist; levels are checked once they have a scene.
        if (index >= kFirstLevelBuildIndex && !std::filesystem::exists(path)) continue;
        SCOPED_TRACE(path);
        Log::Clear();
        ASSERT_TRUE(engine.LoadScene(index)) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        Scene& scene = engine.GetActiveScene();
        EXPECT_NE(scene.FindComponent<SceneLoader>(), nullptr) << "no scene loader (transition and tips)";
        if (index < kFirstLevelBuildIndex) {
            LevelSelection* selection = scene.FindComponent<LevelSelection>();
            ASSERT_NE(selection, nullptr);
            EXPECT_EQ(selection->levels.size(), static_cast<size_t>(kLevelCount));
            if (index == 0) {
                EXPECT_EQ(selection->lvlButtons.size(), static_cast<size_t>(kLevelCount));
            }
            continue;
        }
        ++levelsChecked;
        const std::vector<SceneObject*> heroes = scene.FindObjectsWithTag("Player");
        ASSERT_EQ(heroes.size(), 1u) << "a level has one hero at its start";
        EXPECT_NE(heroes[0]->GetComponent<CharacterControllerBase>(), nullptr);
        EXPECT_EQ(scene.FindComponents<FinishLevel>().size(), 1u) << "a level has one finish";
        CheckFallCatch(scene);
        engine.RunFrame(1.0 / 60.0);
        for (const LogLine& line : Log::Lines())
            if (line.level == LogLevel::Error) ADD_FAILURE() << "error while starting: " << line.text;
        CheckProps(scene);
    }
    EXPECT_GE(levelsChecked, 1);
    // The test courses' fall catches and props too.
    int coursesChecked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("course_", 0) != 0) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine.LoadSceneFile(entry.path().string()));
        ++coursesChecked;
        CheckFallCatch(engine.GetActiveScene());
        engine.RunFrame(1.0 / 60.0);
        CheckProps(engine.GetActiveScene());
    }
    EXPECT_GE(coursesChecked, 1);

    // The route: every gap of every level source is within the world's sizing of the abilities the hero has
    // there, and so is every step where the report reads steps (world 3); every move a level teaches is
    // needed at a gap the older moves cannot clear even at their bounds, where a gap can need it.
    std::string error;
    const auto content = levels::BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    for (size_t i = 0; i < content->levels.size(); ++i) {
        const levels::LevelSource& level = content->levels[i];
        for (const levels::Gap& g : content->expansions[i].gaps)
            EXPECT_TRUE(g.withinReach)
                << level.file << ": leg " << g.leg << " gap after column " << g.fromColumn << " (" << g.width
                << " wide, rise " << g.deltaHeight << ")";
        if (levels::StepsChecked(level.world)) {
            for (const levels::Gap& s : content->expansions[i].steps)
                EXPECT_TRUE(s.withinReach) << level.file << ": leg " << s.leg << " step of " << s.deltaHeight
                                           << " after column " << s.fromColumn;
        }
        for (const levels::TeachingCheck& t : content->expansions[i].teaching)
            EXPECT_TRUE(!t.gateable || t.gates > 0)
                << level.file << ": the older moves clear every gap on the way at their bounds, so " << t.move
                << " can be skipped";
        char n[32];
        std::snprintf(n, sizeof n, "level%02d.json", content->levels[i].number);
        EXPECT_TRUE(std::filesystem::exists(scenes / n))
            << "no scene generated for " << content->levels[i].file;
        // No jump the route needs is beyond the world's sizing rule, and no move a shrine teaches can be
        // done without (see velmar-levelc's report for the way a skip takes).
        // (World 3's moves are sized by the gap report above.)
        const levels::ReachReport reach = levels::CheckReach(content->levels[i]);
        EXPECT_TRUE(!levels::GridReachSized(level.world) || reach.withinRule.finishReached)
            << content->levels[i].file
            << ": the finish needs a jump beyond the sizing rule; furthest reached: "
            << reach.withinRule.furthest;
        for (const auto& skip : reach.shrines)
            EXPECT_FALSE(skip.without.finishReached)
                << content->levels[i].file << ": the finish is reached without " << skip.abilities
                << " by way of " << skip.without.way;
    }
}

}  // namespace
}  // namespace velmar
