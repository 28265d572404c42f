// Every scene file's one-way planks, ladders, nets and water are wired the way the hero's modules find them:
// a plank's platform collider is solid and its pass volume a trigger; ladders and nets are triggers on the
// layer the hero's climbing modules search; water volumes are triggers on the layer his swimming searches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "abilities/ability_module_manager.hpp"
#include "abilities/ladder_climb_module.hpp"
#include "abilities/net_climb_module.hpp"
#include "abilities/swim_module.hpp"
#include "character/character_controller_base.hpp"
#include "game/game_prefs.hpp"
#include "level/ladder.hpp"
#include "level/net.hpp"
#include "level/one_way_platform.hpp"
#include "platform/engine.hpp"
#include "platform/layers.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

// Judges the one collider that GetComponent returns. An object without a collider counts as having
// no trigger, so callers report a failure instead of following a null pointer.
bool HasTrigger(const SceneObject& o) {
    const Collider* c = o.GetComponent<Collider>();
    return c && c->IsTrigger();
}

// Loads each scene in turn and compares its pieces with the masks of the hero in that same scene.
// A failed EXPECT names the piece and goes on, while a failed ASSERT ends the whole test,
// including the scenes still to come.
TEST(ClimbableWiring, EveryScenesPlanksLaddersNetsAndWaterAreFoundByTheHero) {
    Log::SetEchoToStderr(false);
    const std::filesystem::path scenes = std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes";
    int pieces = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".json" || name == "menu" || name == "results") continue;
        SCOPED_TRACE(name);
        // Each scene gets its own engine, so no object or service of the previous one can affect
        // the result. The services are all in place before the scene is loaded.
        Engine engine;
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
        UseUi(engine);
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        ASSERT_TRUE(engine.LoadSceneFile(entry.path().string()));
        Scene& scene = engine.GetActiveScene();
        const std::vector<SceneObject*> heroes = scene.FindObjectsWithTag("Player");
        // Scenes without a hero, or whose hero has no ability module manager, are passed over
        // without a failure. Their pieces are not counted either.
        if (heroes.empty()) continue;
        auto* character = heroes[0]->GetComponent<CharacterControllerBase>();
        auto* manager =
            character ? dynamic_cast<AbilityModuleManager*>(character->GetAbilityModuleManager()) : nullptr;
        if (!manager) continue;
        // A cast gives null when the hero lacks the module or has another type under that name.
        // That is no failure by itself: it is asserted below only once the scene turns out to hold
        // a matching piece.
        const auto* ladderClimb = dynamic_cast<LadderClimbModule*>(manager->GetModuleWithName("LadderClimb"));
        const auto* netClimb = dynamic_cast<NetClimbModule*>(manager->GetModuleWithName("NetClimb"));
        const auto* swim = dynamic_cast<SwimModule*>(manager->GetModuleWithName("Swim"));

        for (const OneWayPlatform* p : scene.FindComponents<OneWayPlatform>()) {
            ++pieces;
            // Has to be an ASSERT, because the following checks go through this reference.
            ASSERT_NE(p->m_PlatformCollider.Get(), nullptr) << p->GetSceneObject().GetFileId();
            EXPECT_FALSE(p->m_PlatformCollider->IsTrigger()) << p->GetSceneObject().GetFileId();
            EXPECT_TRUE(HasTrigger(p->GetSceneObject()))
                << p->GetSceneObject().GetFileId() << ": no pass volume";
            // Modules look for the platform on the ground's object or its children.
            const SceneObject& ground = p->m_PlatformCollider->GetSceneObject();
            // The search must lead back to this very platform. Two of them under one ground object
            // would fail for at least one, as the search returns a single result.
            EXPECT_EQ(ground.GetComponentInChildren<OneWayPlatform>(), p) << ground.GetFileId();
        }
        for (const Ladder* l : scene.FindComponents<Ladder>()) {
            ++pieces;
            ASSERT_NE(ladderClimb, nullptr) << "ladders but no ladder climbing on the hero";
            EXPECT_TRUE(HasTrigger(l->GetSceneObject())) << l->GetSceneObject().GetFileId();
            // The mask holds one bit per layer, so a result of zero means the hero's search would
            // pass this ladder by even if its trigger is right.
            EXPECT_NE(ladderClimb->m_LadderMask & Layers::Mask(l->GetSceneObject().GetLayer()), 0u)
                << l->GetSceneObject().GetFileId() << " is on a layer the hero does not search";
        }
        for (const Net* n : scene.FindComponents<Net>()) {
            ++pieces;
            ASSERT_NE(netClimb, nullptr) << "nets but no net climbing on the hero";
            EXPECT_TRUE(HasTrigger(n->GetSceneObject())) << n->GetSceneObject().GetFileId();
            EXPECT_NE(netClimb->m_NetMask & Layers::Mask(n->GetSceneObject().GetLayer()), 0u)
                << n->GetSceneObject().GetFileId() << " is on a layer the hero does not search";
        }
        for (const SceneObject* o : scene.GetObjects()) {
            // Water is recognised by its exact object name, so a volume under any other name is
            // not checked here.
            if (o->GetName() != "Water") continue;
            ++pieces;
            ASSERT_NE(swim, nullptr) << "water but no swimming on the hero";
            EXPECT_TRUE(HasTrigger(*o)) << o->GetFileId();
            EXPECT_NE(swim->m_WaterLayer & Layers::Mask(o->GetLayer()), 0u)
                << o->GetFileId() << " is on a layer the hero's swimming does not search";
        }
    }
    // Guards against an empty pass: if every scene were skipped or held no such piece, none of the
    // checks above would have run.
    EXPECT_GT(pieces, 0) << "no scene has any of them";
}

}  // namespace
}  // namespace velmar
