// What the scene validator knows of ropes, plane changes and movers, checked in every scene file of the game
// (levels and test courses): a rope is complete and its volume is a trigger the hero's zipline module
// searches, its line has a rope and at least two samples; a plane change has a goal and a trigger volume; a
// mover's solid colliders ride on a kinematic body.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "abilities/ability_module_manager.hpp"
#include "abilities/zipline_module.hpp"
#include "character/character_controller_base.hpp"
#include "game/game_prefs.hpp"
#include "level/animated_mover.hpp"
#include "level/backandforth.hpp"
#include "level/balancer.hpp"
#include "level/mover.hpp"
#include "level/plane_launch_trigger.hpp"
#include "level/plane_teleport_trigger.hpp"
#include "level/rotator.hpp"
#include "level/runner_demo_path_mover.hpp"
#include "level/zipline.hpp"
#include "level/zipline_renderer.hpp"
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

// One collider must meet both conditions: a trigger on an unlisted layer does not count, nor does
// a solid collider on a listed one. An empty mask matches nothing, so the answer is then false.
bool HasTriggerOn(const SceneObject& o, LayerMask mask) {
    for (const Collider* c : o.GetComponents<Collider>())
        if (c->IsTrigger() && (mask & Layers::Mask(c->GetLayer())) != 0) return true;
    return false;
}

// The type name is passed as text because the template argument cannot be printed in the failure
// message.
template <class T>
void ExpectKinematicMovers(Scene& scene, const char* type) {
    for (T* m : scene.FindComponents<T>(true)) {
        const SceneObject& o = m->GetSceneObject();
        for (const Collider* c : o.GetComponents<Collider>()) {
            // Triggers are left out because the rule concerns solid colliders only.
            if (c->IsTrigger()) continue;
            // A collider with no attached body counts as static and fails, just as one on a
            // non-kinematic body does.
            const Rigidbody* body = c->GetAttachedRigidbody();
            EXPECT_TRUE(body && body->IsKinematic())
                << type << " on \"" << o.GetName() << "\" moves a static collider";
        }
    }
}

// One engine loads the scene files one after another, and each is checked while it is the active
// scene. Apart from a failed load, a broken object is reported without stopping the scan, so one
// run lists the problems of many scenes.
TEST(RidesValidator, RopesPlaneChangesAndMoversInEverySceneAreWhole) {
    Log::SetEchoToStderr(false);
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    // Totals over the whole directory rather than per scene. The minimums at the end keep the test
    // from passing merely because the searches found nothing.
    int ropes = 0, changes = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name == "menu.json" || name == "results.json") continue;
        SCOPED_TRACE(name);
        // Cleared for each file, so the last log line quoted on a failed load belongs to this
        // file.
        Log::Clear();
        ASSERT_TRUE(engine.LoadSceneFile(entry.path().string()))
            << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        Scene& scene = engine.GetActiveScene();
        // Stays 0 when the scene has no hero, no matching module manager or no module called
        // "Zipline". Any rope in such a scene then fails the trigger check, while a scene without
        // ropes is unaffected.
        LayerMask mask = 0;
        if (auto* hero = scene.FindComponent<CharacterControllerBase>()) {
            if (auto* manager = dynamic_cast<AbilityModuleManager*>(hero->GetAbilityModuleManager())) {
                if (auto* module = dynamic_cast<ZiplineModule*>(manager->GetModuleWithName("Zipline")))
                    mask = module->m_ZiplineMask;
            }
        }
        for (const Zipline* rope : scene.FindComponents<Zipline>(true)) {
            ++ropes;
            const std::string& o = rope->GetSceneObject().GetName();
            EXPECT_TRUE(rope->IsComplete())
                << "rope \"" << o << "\" lacks an anchor, control point or carrier";
            // The mask is read from the hero in this same scene, so moving a rope to another layer
            // or changing the module's mask must be done together.
            EXPECT_TRUE(HasTriggerOn(rope->GetSceneObject(), mask))
                << "rope \"" << o << "\" has no trigger volume on a layer the hero's zipline module searches";
        }
        for (const ZiplineRenderer* line : scene.FindComponents<ZiplineRenderer>(true)) {
            // Two samples are the least that can span a line, so one subdivision fails even when
            // both references are set.
            EXPECT_TRUE(line->m_Zipline && line->m_Renderer && line->m_Subdivisions >= 2)
                << "the rope line on \"" << line->GetSceneObject().GetName() << "\" draws nothing";
        }
        // Shared by both kinds of plane change. Unlike a rope, the trigger may sit on any layer,
        // hence kAllLayers.
        auto checkChange = [&](const Component& c, bool hasGoal) {
            ++changes;
            EXPECT_TRUE(hasGoal) << "\"" << c.GetSceneObject().GetName() << "\" has no goal";
            EXPECT_TRUE(HasTriggerOn(c.GetSceneObject(), kAllLayers))
                << "\"" << c.GetSceneObject().GetName() << "\" has no trigger volume";
        };
        for (const PlaneLaunchTrigger* t : scene.FindComponents<PlaneLaunchTrigger>(true)) {
            // A launch also needs a positive duration, so a launch with a goal but a duration of 0
            // is reported under the same "has no goal" message.
            checkChange(*t, t->m_Goal && t->m_Duration > 0.0f);
        }
        for (const PlaneTeleportTrigger* t : scene.FindComponents<PlaneTeleportTrigger>(true))
            checkChange(*t, !!t->m_Goal);
        // Each mover type is named explicitly; a new one is checked only once it gets its own line
        // here.
        ExpectKinematicMovers<Mover>(scene, "Mover");
        ExpectKinematicMovers<Balancer>(scene, "Balancer");
        ExpectKinematicMovers<Rotator>(scene, "Rotator");
        ExpectKinematicMovers<RunnerDemoPathMover>(scene, "RunnerDemoPathMover");
        ExpectKinematicMovers<AnimatedMover>(scene, "AnimatedMover");
        ExpectKinematicMovers<backandforth>(scene, "backandforth");
    }
    EXPECT_GE(ropes, 3) << "the rides course has ropes";
    EXPECT_GE(changes, 2);
}

}  // namespace
}  // namespace velmar
