/*
 * Exercises turning a level about a corner: a turn point picks the direction from where the
 * character stands, and the turner rotates the world root about that corner over fixed steps. The
 * tests call TryTurning, OnEntered or StartTurning directly, so no physical contact is needed to
 * begin a turn. RunFixedStep then advances it, and the checks read the turner's angles, the
 * character's movement lock and plane, and a box that shows where the geometry went. The log is
 * static and outlives each rig, so it is cleared before its messages are checked.
 */
#include "level/world_turner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/character_controller_base.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// A world root with a turner, one corner at `corner`, and a character placed at `hero`.
struct TurnRig {
    // The character is created and tagged before the turner is added, so it can be found whenever
    // the turner looks for it. Without withCharacter, character and controller stay null and must
    // not be dereferenced.
    TurnRig(float left, float right, float duration, Vec3 corner, Vec3 hero, bool withCharacter = true) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        Scene& scene = engine.ResetToEmptyScene("turns", 4);
        if (withCharacter) {
            character = scene.CreateObject("Hero");
            character->SetTag("Player");
            character->SetPosition(hero);
            controller = character->AddComponent<CharacterControllerBase>();
        }
        world = scene.CreateObject("World");
        turner = world->AddComponent<WorldTurner>();
        SceneObject* pointObject = scene.CreateObject("TurnPoint", world);
        pointObject->SetPosition(corner);
        // The angles and duration are set before the component joins its object, so anything that
        // runs on adding sees them. The move empties p, hence the pointer kept from AddComponent.
        auto p = std::make_unique<WorldTurnPoint>();
        p->m_LeftAngle = left;
        p->m_RightAngle = right;
        p->m_RotationDuration = duration;
        point = static_cast<WorldTurnPoint*>(pointObject->AddComponent(std::move(p)));
        box = scene.CreateObject("Box", world);
        // The box is a child of the world and stands off the corner, so a rotation about that
        // corner must move it.
        box->SetPosition(corner + Vec3(0, 0, -10));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.RunFixedStep();
    }
    // The rig owns the engine; the raw pointers below refer to things in its scene and are valid
    // while the rig lives.
    Engine engine;
    SceneObject* character = nullptr;
    CharacterControllerBase* controller = nullptr;
    SceneObject* world = nullptr;
    SceneObject* box = nullptr;
    WorldTurner* turner = nullptr;
    WorldTurnPoint* point = nullptr;
};

// Maps a 0 to 360 reading onto a signed turn: 270 becomes -90, and 359.999 becomes -0.001, which
// can then be compared with 0.
float SignedTurn(float axisAngle) { return axisAngle > 180.0f ? axisAngle - 360.0f : axisAngle; }

// The expected turn is the other arm's angle minus the arrival arm's, wrapped to the short way.
// From 170 to -170 the difference is -340, which wraps to 20; arriving on the other arm gives -20.
TEST(WorldTurning, TurnsTheShortWayByTheArmTheCharacterArrivesOn) {
    struct Case {
        const char* name;
        float left;
        float right;
        Vec3 hero;  // relative to the corner
        float expected;
    };
    const std::vector<Case> cases = {
        {"along the left arm at 0", 0, 90, {5, 0, 0}, 90},
        {"along the right arm at 90", 0, 90, {0, 0, -5}, -90},
        {"170 / -170 from the left", 170, -170, {-5, 0, -0.8f}, 20},
        {"170 / -170 from the right", 170, -170, {-5, 0, 0.8f}, -20},
        {"180 / 90 from the left", 180, 90, {-3, 1, 0}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 corner(40, 1, 0);
        TurnRig rig(c.left, c.right, 0.6f, corner, corner + c.hero);
        rig.point->TryTurning(*rig.character);
        ASSERT_TRUE(rig.turner->IsRotating());
        EXPECT_TRUE(rig.controller->IsMovementLocked());
        EXPECT_NEAR(rig.turner->GetEndRotationY(), c.expected, 1e-3f);
        // A step is 0.02 s, so 15 steps are 0.3 s, half of the 0.6 s turn. The tolerance of 5
        // percent is 4.5 degrees for a 90 degree turn, where one step covers 3.
        rig.Steps(15);
        EXPECT_TRUE(rig.turner->IsRotating());
        EXPECT_NEAR(SignedTurn(rig.turner->GetCurrentAngle()), c.expected / 2.0f,
                    std::fabs(c.expected) * 0.05f);
        // Now 35 steps or 0.7 s have passed, more than the duration, so the turn has ended and
        // released the movement lock.
        rig.Steps(20);
        EXPECT_FALSE(rig.turner->IsRotating());
        EXPECT_FALSE(rig.controller->IsMovementLocked());
        EXPECT_NEAR(SignedTurn(rig.turner->GetAxisAngle()), c.expected, 1e-3f);
        // The geometry turned about the corner; the character stayed in place apart from its plane.
        const Vec3 boxOffset = rig.box->GetPosition() - corner;
        // For a turn of 90 the offset (0, 0, -10) becomes (-10, 0, 0).
        const Vec3 turned = Quat::AngleAxis(c.expected, Vec3::Up()) * Vec3(0, 0, -10);
        EXPECT_NEAR(boxOffset.x, turned.x, 1e-3f);
        EXPECT_NEAR(boxOffset.z, turned.z, 1e-3f);
        // The comparison is exact: in the second case the character starts at z = -5 and must land
        // on the corner's own z, without rounding left over.
        EXPECT_EQ(rig.character->GetPosition().z, corner.z);
    }
}

// A zero duration gives no usable fraction of elapsed time, yet a single step must reach the full
// 90 degrees and bring the character from z = 2.5 onto the corner's plane.
TEST(WorldTurning, ZeroDurationEndsAtTheFirstStep) {
    TurnRig rig(0, 90, 0.0f, {0, 0, 0}, {5, 0, 2.5f});
    rig.point->TryTurning(*rig.character);
    rig.Steps(1);
    EXPECT_FALSE(rig.turner->IsRotating());
    EXPECT_NEAR(rig.turner->GetAxisAngle(), 90.0f, 1e-4f);
    EXPECT_EQ(rig.character->GetPosition().z, 0.0f);
}

TEST(WorldTurning, SecondTriggerDuringATurnAndStrangersStartNothing) {
    TurnRig rig(0, 90, 0.6f, {0, 0, 0}, {5, 0, 0});
    SceneObject* crate = rig.engine.GetActiveScene().CreateObject("Crate");
    rig.point->TryTurning(*crate);
    EXPECT_FALSE(rig.turner->IsRotating());
    rig.point->TryTurning(*rig.character);
    rig.Steps(10);
    const float mid = rig.turner->GetCurrentAngle();
    rig.point->TryTurning(*rig.character);  // a second trigger entered mid-turn
    EXPECT_NEAR(rig.turner->GetEndRotationY(), 90.0f, 1e-4f);
    rig.Steps(30);
    EXPECT_NEAR(rig.turner->GetAxisAngle(), 90.0f, 1e-4f);
    // Confirms that the turn was really under way when the second trigger came.
    EXPECT_GT(mid, 0.0f);
}

TEST(WorldTurning, ACornerSwitchedOffIsPassedThroughUntilSwitchedOn) {
    // A level event (a collectible) decides whether this corner turns: its turn point starts inactive.
    TurnRig rig(0, 90, 0.6f, {0, 0, 0}, {5, 0, 0});
    Scene& scene = rig.engine.GetActiveScene();
    SceneObject* off = scene.CreateObject("OffCorner", rig.world, /*active=*/false);
    auto* point = off->AddComponent<WorldTurnPoint>();
    point->m_LeftAngle = 0;
    point->m_RightAngle = 90;
    auto* trigger = scene.CreateObject("TurnTrigger", rig.world)->AddComponent<WorldTurnTrigger>();
    trigger->m_ActualTurnPoint = point;
    // Drops whatever the setup logged, so the emptiness checks below concern the two OnEntered
    // calls.
    Log::Clear();
    trigger->OnEntered(*rig.character);
    EXPECT_FALSE(rig.turner->IsRotating());
    EXPECT_TRUE(Log::Lines().empty()) << "an off corner is no fault";
    off->SetActive(true);
    trigger->OnEntered(*rig.character);
    EXPECT_TRUE(rig.turner->IsRotating());
    EXPECT_TRUE(Log::Lines().empty());
}

// Each block begins with a cleared log, so a message from an earlier block cannot satisfy a later
// check.
TEST(WorldTurning, ReportsMissingPieces) {
    {
        TurnRig rig(0, 90, 0.6f, {0, 0, 0}, {5, 0, 0}, false);
        rig.turner->StartTurning({0, 0, 0}, &rig.point->GetSceneObject(), 90, 0.6f);
        EXPECT_TRUE(
            Log::Contains("No reference to character in WorldTurner script. Cannot turn without character"));
        EXPECT_FALSE(rig.turner->IsRotating());
    }
    {
        TurnRig rig(0, 90, 0.6f, {0, 0, 0}, {5, 0, 0});
        rig.turner->StartTurning({1, 0, 0}, nullptr, 90, 0.6f);
        EXPECT_TRUE(Log::Contains("No trigger transform given, cannot rotate"));
        EXPECT_FALSE(rig.turner->IsRotating());
        // Even after a refused turn the world hangs under the axis object.
        EXPECT_EQ(rig.world->GetParent(), rig.turner->GetAxisTransform());
    }
    {
        Log::Clear();
        Engine engine;
        Scene& scene = engine.ResetToEmptyScene("no turner", 4);
        WorldTurnPoint* point = scene.CreateObject("TurnPoint")->AddComponent<WorldTurnPoint>();
        // This hero has neither the Player tag nor a controller, so the missing turner must be
        // reported even for an object that could not start a turn.
        SceneObject* hero = scene.CreateObject("Hero");
        point->TryTurning(*hero);
        EXPECT_TRUE(Log::Contains(
            "Could not find WorldTurner object on WorldTurnPoint script. Cannot turn the world"));
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(WorldTurning, TurnsAtACornerAndBackTheOtherWay) {
    const Vec3 corner(10, 0, 0);
    TurnRig rig(0, 90, 0.2f, corner, corner + Vec3(4, 0, 0));
    rig.point->TryTurning(*rig.character);
    rig.Steps(15);
    ASSERT_FALSE(rig.turner->IsRotating());
    EXPECT_NEAR(rig.turner->GetAxisAngle(), 90.0f, 1e-3f);
    // Coming back down the other arm, which turned with the world, turns the world back.
    const Vec3 right = rig.point->GetRightDirection();
    // The direction is read after the first turn: the right arm began along -z and now points
    // along -x, which puts the character at x = 6.
    rig.character->SetPosition(corner + right * 4.0f);
    rig.point->TryTurning(*rig.character);
    // The end rotation is an absolute axis angle, not the size of the turn: 90 - 90 = 0.
    EXPECT_NEAR(rig.turner->GetEndRotationY(), 0.0f, 1e-3f);
    rig.Steps(15);
    EXPECT_NEAR(SignedTurn(rig.turner->GetAxisAngle()), 0.0f, 1e-3f);
    const Vec3 box = rig.box->GetPosition();
    EXPECT_NEAR(box.x, corner.x, 1e-3f);
    EXPECT_NEAR(box.z, corner.z - 10.0f, 1e-3f);
}

}  // namespace
}  // namespace velmar
