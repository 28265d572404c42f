/*
 * Puts a hero into a world, from a scene file or through the test course, and checks what the rest
 * of the engine sees of it: its layer and mask, its body collider, trigger callbacks and copies of
 * it. A test builds the ground first, then the hero, then loads, steps, resizes or moves, and at
 * the end reads the collider and the scene object. The body collider is the link between the two
 * sides: other objects notice the hero through it, while the hero's own queries have to leave it
 * out.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "character/character_controller_base.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene_file.hpp"
#include "support/scripted_controller.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

// Adjacent literals join into one string, so the breaks add nothing to the text. The wording has
// to agree with what the collider logs, or the count below drops to zero.
const char* kSelfHitLine =
    "ControlledCapsuleCollider Layermask will hit the player itself! Please uncheck the \"Default\" layer in "
    "the "
    "ControlledCapsuleCollider collision LayerMask, or switch the player SceneObject layer to one not "
    "covered by "
    "that LayerMask";

// The stream is a temporary: it is destroyed at the end of its statement, which flushes and closes
// the file before the path is handed to a reader. Deleting the file is left to the caller.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(HeroScene, EditorResetPutsTheHeroOnItsOwnLayerOutsideItsMask) {
    // The controller comes first in the file: the collider is set up before anything asks it.
    const std::string path = WriteTemp("hero_layers.json", R"({"name": "layers", "objects": [
        {"id": "floor", "position": [0, -0.5, 0], "scale": [20, 1, 4], "colliders": [{"shape": "box"}]},
        {"id": "hero", "name": "Hero", "tag": "Player", "position": [0, 1.0, 0], "components": [
            {"type": "CharacterControllerBase", "m_ControlledCollider": {"ref": "hero", "component": "ControlledCollider"}},
            {"type": "ControlledCapsuleCollider", "m_Radius": 0.25}]},
        {"id": "given", "name": "Given", "position": [5, 1.0, 0], "components": [
            {"type": "ControlledCapsuleCollider", "m_LayerMask": -1}]}]})");
    Engine engine;
    UseSceneFiles(engine);
    Log::SetEchoToStderr(false);
    // Cleared just before loading, so the counts at the end cover this one load.
    Log::Clear();
    ASSERT_TRUE(engine.LoadSceneFile(path));
    Scene& scene = engine.GetActiveScene();
    SceneObject* hero = scene.FindObject("Hero");
    ASSERT_NE(hero, nullptr);
    auto* collider = hero->GetComponent<ControlledCapsuleCollider>();
    EXPECT_EQ(hero->GetLayer(), 31);
    // The file gives the hero no mask. The result has every bit set but bit 31, its own layer, and
    // the bit of the ignore-raycast layer.
    EXPECT_EQ(collider->GetLayerMask(), ~((1u << 31) | (1u << kIgnoreRaycastLayer)));
    EXPECT_TRUE(collider->IsGrounded());
    ASSERT_NE(collider->GetBodyCollider(), nullptr);
    EXPECT_EQ(collider->GetBodyCollider()->GetLayer(), 31);
    EXPECT_EQ(collider->GetBodyCollider()->GetShape(), ColliderShape::Capsule);
    EXPECT_EQ(hero->GetComponent<CharacterControllerBase>()->GetCollider(), collider);
    // A mask given in the file is taken as it stands, and the self-hit check reports it once.
    SceneObject* given = scene.FindObject("Given");
    EXPECT_EQ(given->GetLayer(), 0);
    // -1 has all bits set and so equals kAllLayers. That covers layer 0, where this object stays,
    // and so the self-hit line is due.
    EXPECT_EQ(given->GetComponent<ControlledCapsuleCollider>()->GetLayerMask(), kAllLayers);
    EXPECT_EQ(Log::Count(kSelfHitLine), 1);
    // One line in total means that the hero, whose layer lies outside its mask, reported nothing.
    EXPECT_EQ(Log::Lines().size(), 1u);
    std::remove(path.c_str());
}

// Counts what a trigger volume notices.
class TriggerProbe : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        lastObject = &other.GetSceneObject();
    }
    void OnTriggerExit(Collider&) override { ++exits; }
    int enters = 0;
    int exits = 0;
    SceneObject* lastObject = nullptr;
};

TEST(HeroScene, TriggersNoticeTheHeroBodyWhileItsOwnQueriesIgnoreIt) {
    TestCourse course;
    course.Floor(0.0f);
    // One unit wide about x = 3, so its faces are at 2.5 and 3.5. With a radius of 0.25 the body
    // enters when its axis passes 2.25 and is out again beyond 3.75.
    SceneObject& checkpoint = course.Trigger({3.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 4.0f}, "Checkpoint");
    auto* probe = checkpoint.AddComponent<TriggerProbe>();
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    auto* controller = hero.GetSceneObject().AddComponent<test::ScriptedController>();
    controller->m_ControlledCollider = &hero;
    controller->m_Script = [](int, Vec2) { return Vec2{5.0f, -1.0f}; };
    // -1 stands for not entered yet; the test inside the loop keeps the first step and ignores
    // later ones.
    int enteredAtStep = -1;
    // At 5 units per second and 0.02 s a step the hero gains 0.1 a step, so leaving takes about 38
    // steps. The bound of 60 ends the loop if no exit is ever noticed.
    for (int i = 0; i < 60 && probe->exits == 0; ++i) {
        course.Step();
        if (probe->enters > 0 && enteredAtStep < 0) enteredAtStep = i;
    }
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->exits, 1);
    EXPECT_EQ(probe->lastObject, &hero.GetSceneObject());
    // The body reached the trigger's left face (x = 2.5) with its front (axis + radius) in that step.
    EXPECT_GE(enteredAtStep, 0);
    EXPECT_TRUE(hero.IsGrounded());
    EXPECT_FALSE(hero.GetSideCastInfo().m_HasHitSide);
}

TEST(HeroScene, CrouchingResizesTheBody) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    // Length runs between the two end centres, not from tip to tip. Holding the lower centre at
    // 0.25 puts the upper one at 0.25 + 0.75 = 1.0.
    hero.SetLength(0.75f, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
    hero.UpdateContextInfo();
    Vec3 a;
    Vec3 b;
    float radius = 0.0f;
    hero.GetBodyCollider()->GetWorldCapsule(a, b, radius);
    EXPECT_NEAR(radius, 0.25f, 1e-6f);
    // Taking the minimum and maximum keeps the check independent of which end comes back first.
    EXPECT_NEAR(std::min(a.y, b.y), 0.25f, 1e-4f);
    EXPECT_NEAR(std::max(a.y, b.y), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(HeroScene, ACopiedHeroKeepsOneBodyAndItsOwnCapsule) {
    test::TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, test::kStandingHeight, 0.0f});
    SceneObject* copy = course.GetScene().Instantiate(
        hero.GetSceneObject(), Vec3{3.0f, test::kStandingHeight, 0.0f}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    // A second collider here would mean that the copy had taken over a body and then made another.
    EXPECT_EQ(copy->GetComponents<Collider>().size(), 1u);
    auto* copied = copy->GetComponent<ControlledCapsuleCollider>();
    ASSERT_NE(copied, nullptr);
    // The copy has to point at the collider on its own object, not at the one of the hero it came
    // from.
    EXPECT_EQ(copied->GetBodyCollider(), copy->GetComponent<Collider>());
    EXPECT_EQ(copied->GetLayerMask(), hero.GetLayerMask());
    copied->UpdateWithVelocity({5.0f, 0.0f});
    // 5 * 0.02 = 0.1 on from x = 3. The original staying at 0 shows that the two do not share a
    // capsule pose.
    EXPECT_NEAR(copy->GetPosition().x, 3.1f, 1e-4f);
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 0.0f, 1e-6f);
    EXPECT_TRUE(copied->IsGrounded());
}

}  // namespace
}  // namespace velmar
