/*
 * Builds a short path of capsule poses and checks how it is edited, tested for room and played. A
 * path holds keyframes and a current index; a keyframe is either applied whole or blended into
 * from the one before it, so earlier keyframes must be applied before a later one is blended. Most
 * tests work on a copy of the hero's capsule, which leaves the character where it is, while the
 * playing test drives the live capsule and expects the scene object to follow. The expected poses
 * are offsets from the hero's starting middle.
 */
#include "collision/capsule_movement_path.hpp"

#include <gtest/gtest.h>

#include "abilities/ability_test_rig.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

constexpr float kPoseTolerance = 1e-4f;

// Compares x and y; z is left out, as the poses here differ in the plane of the course.
void ExpectPose(const CapsuleTransform& c, Vec3 position, Vec3 up, float length) {
    EXPECT_NEAR(c.GetPosition().x, position.x, kPoseTolerance);
    EXPECT_NEAR(c.GetPosition().y, position.y, kPoseTolerance);
    EXPECT_NEAR(c.GetUpDirection().x, up.x, kPoseTolerance);
    EXPECT_NEAR(c.GetUpDirection().y, up.y, kPoseTolerance);
    EXPECT_NEAR(c.GetLength(), length, kPoseTolerance);
}

// The rig is declared first, so it is built before the hero that comes from it and destroyed after
// the path.
struct PathWorld {
    AbilityRig rig;
    HeroParts hero;
    CapsuleMovementPath path;

    PathWorld() {
        hero = rig.AddHero(Vec3::Zero(), {});
        hero.controller->m_Gravity = 0.0f;
    }
    // A climb: start, then 0.5 s to a pose one unit right, lying on its side and shorter, then at once a
    // pose standing up again about its lower centre.
    void BuildClimb() {
        CapsuleTransform copy = hero.collider->GetCapsuleTransformCopy();
        path.CreateFirstNode(copy);
        // A duplicate starts with the values of the node before it, so this one has to be fully
        // edited before the next is added.
        CapsuleMovementPathNode& lie = path.DuplicateAndAddLastNode();
        lie.m_Duration = 0.5f;
        lie.m_Position = copy.GetPosition() + Vec3(1.0f, 0.0f, 0.0f);
        lie.m_UpDirection = Vec3(1.0f, 0.0f, 0.0f);
        lie.m_Length = 1.0f;
        // Inherits the position one unit right and the length 1.0 from the lying node; what is set
        // below is all that differs.
        CapsuleMovementPathNode& stand = path.DuplicateAndAddLastNode();
        stand.m_Duration = 0.0f;
        stand.m_UpDirection = Vec3::Up();
        // The pivot decides where the capsule ends up. Lying with its middle at x = 1 and length
        // 1, its lower centre is at x = 0.5; standing up about that point puts the middle at (0.5,
        // 0.5) from the start, not at the stored (1, 0).
        stand.m_RotateMethod = RotateMethod::FromBottom;
    }
    Vec3 Start() const { return HeroMiddleAbove(Vec3::Zero()); }
};

TEST(CapsuleMovementPath, BuildingAPath) {
    PathWorld w;
    // An empty path counts as done, so a loop that plays until done does nothing with it.
    EXPECT_TRUE(w.path.IsDone());
    EXPECT_EQ(w.path.GetTotalTime(), 0.0f);
    // With no node to copy, the call logs a message and still returns a node that can be written
    // to. That node is not part of the path, so its 9 s do not show in the total.
    CapsuleMovementPathNode& stray = w.path.DuplicateAndAddLastNode();
    stray.m_Duration = 9.0f;
    EXPECT_TRUE(Log::Contains("Path is empty!"));
    EXPECT_TRUE(w.path.GetNodes().empty());
    EXPECT_EQ(w.path.GetTotalTime(), 0.0f);

    w.BuildClimb();
    ASSERT_EQ(w.path.GetNodes().size(), 3u);
    EXPECT_FALSE(w.path.IsDone());
    EXPECT_EQ(w.path.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(w.path.GetTotalTime(), 0.5f);
    const CapsuleMovementPathNode& first = w.path.GetNodes()[0];
    // The first node has no duration, which makes it a starting pose reached at once.
    EXPECT_EQ(first.m_Duration, 0.0f);
    EXPECT_EQ(first.m_RotateMethod, RotateMethod::FromCenter);
    EXPECT_EQ(first.m_ResizeMethod, CapsuleResizeMethod::FromCenter);
    // The duplicate of the last node copied everything, including what the editing then kept.
    EXPECT_EQ(w.path.GetNodes()[2].m_Length, 1.0f);
    EXPECT_EQ(w.path.GetNodes()[2].m_Position, w.path.GetNodes()[1].m_Position);
    // Three steps on three nodes move the index past the last one, which is what done means here;
    // clearing sets it back to 0.
    for (int i = 0; i < 3; ++i) w.path.IncrementCurrentNode();
    EXPECT_TRUE(w.path.IsDone());
    w.path.Clear();
    EXPECT_TRUE(w.path.IsDone());
    EXPECT_EQ(w.path.GetCurrentIndex(), 0);
}

TEST(CapsuleMovementPath, ApplyMotionBlendsBetweenKeyframes) {
    struct Case {
        const char* name;
        int index;
        float time;
        Vec3 offset;
        Vec3 up;
        float length;
    };
    // Sine and cosine of 45 degrees: the direction halfway between up and right.
    const float h = 0.70710678f;
    // Traced for halfway: 0.25 s of 0.5 s is a fraction of 0.5, so x is 0.5 and the length (1.5 +
    // 1.0) / 2 = 1.25. Times outside the duration are held to its ends: 0.9 s gives the full
    // keyframe, -0.1 s the pose before it.
    const Case cases[] = {
        {"at the first node whatever the time", 0, 0.3f, Vec3::Zero(), Vec3::Up(), 1.5f},
        {"halfway", 1, 0.25f, Vec3(0.5f, 0.0f, 0.0f), Vec3(h, h, 0.0f), 1.25f},
        {"beyond the node's duration: exactly at it", 1, 0.9f, Vec3(1.0f, 0.0f, 0.0f), Vec3::Right(), 1.0f},
        {"a negative time: at the previous node", 1, -0.1f, Vec3::Zero(), Vec3::Up(), 1.5f},
        // Reached at once, with its own pivot: standing up about the lower centre of the lying capsule.
        {"a node without duration uses its own methods", 2, 0.0f, Vec3(0.5f, 0.5f, 0.0f), Vec3::Up(), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathWorld w;
        w.BuildClimb();
        CapsuleTransform copy = w.hero.collider->GetCapsuleTransformCopy();
        // Brings the copy to the pose of the previous node, which is where the blend into the
        // current one starts.
        for (int i = 0; i < c.index; ++i) {
            w.path.GetCurrentNode()->ApplyEntireMovement(copy);
            w.path.IncrementCurrentNode();
        }
        w.path.ApplyMotion(copy, c.time);
        ExpectPose(copy, w.Start() + c.offset, c.up, c.length);
        EXPECT_TRUE(w.path.CanApplyMotion(copy, c.time));
    }
}

TEST(CapsuleMovementPath, OnlyTheEndPoseDecidesWhetherAPathIsPossible) {
    struct Case {
        const char* name;
        Vec3 boxCentre;
        bool possible;
    };
    // Lying, the capsule reaches x = 1 + 0.5 + 0.25 = 1.75 at height 1, into the box at 1.9.
    // Standing at the end, it covers heights 0.75 to 2.25 at x = 0.5, so the box centred at height
    // 2 is inside it.
    const Case cases[] = {
        {"free", Vec3(5.0f, 5.0f, 0.0f), true},
        // The lying capsule halfway (middle at x 1, y 1) overlaps; the standing end pose (x 0.5) does not.
        {"only a middle pose overlaps", Vec3(1.9f, 1.0f, 0.0f), true},
        {"the end pose overlaps", Vec3(0.5f, 2.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathWorld w;
        // Box centres are given from the ground below the hero, whose middle is one unit up; hence
        // the unit taken off.
        w.rig.AddBox("Block", w.Start() + c.boxCentre - Vec3(0.0f, 1.0f, 0.0f), Vec3(0.5f, 0.5f, 2.0f));
        w.BuildClimb();
        const Vec3 before = w.hero.object->GetPosition();
        EXPECT_EQ(w.path.IsPossible(w.hero.collider->GetCapsuleTransform()), c.possible);
        EXPECT_EQ(w.hero.object->GetPosition(), before);  // tested on a copy only
    }
}

TEST(CapsuleMovementPath, AKeyframeIntoAWallCannotBeApplied) {
    PathWorld w;
    // The lying pose covers offsets 0.25 to 1.75 in x, and the wall at 0.8 stands within that. The
    // upright starting pose ends at 0.25 and stays free.
    w.rig.AddBox("Wall", w.Start() + Vec3(0.8f, 0.0f, 0.0f), Vec3(0.2f, 4.0f, 2.0f));
    w.BuildClimb();
    const CapsuleTransform& live = w.hero.collider->GetCapsuleTransform();
    EXPECT_FALSE(w.path.GetNodes()[1].CanApplyEntireMovement(live));
    EXPECT_TRUE(w.path.GetNodes()[0].CanApplyEntireMovement(live));
}

TEST(CapsuleMovementPath, MoveAndRotateShiftThePoseOnly) {
    PathWorld w;
    w.BuildClimb();
    // A copy, not a reference: moving and rotating change the nodes in place, and the old values
    // are needed below.
    const CapsuleMovementPathNode before = w.path.GetNodes()[1];
    w.path.Move(Vec3(0.0f, 2.0f, 0.0f));
    const Vec3 pivot = w.Start();
    w.path.Rotate(Quat::AngleAxis(90.0f, Vec3::Forward()), pivot);
    const CapsuleMovementPathNode& after = w.path.GetNodes()[1];
    // The keyframe is at (1, 0) from the pivot and at (1, 2) after the move; a quarter turn takes
    // that to (-2, 1). The same turn takes its up direction from right to up.
    const Vec3 expected =
        pivot + Quat::AngleAxis(90.0f, Vec3::Forward()) * (before.m_Position + Vec3(0, 2, 0) - pivot);
    EXPECT_NEAR(after.m_Position.x, expected.x, kPoseTolerance);
    EXPECT_NEAR(after.m_Position.y, expected.y, kPoseTolerance);
    EXPECT_NEAR(after.m_UpDirection.y, 1.0f, kPoseTolerance);
    EXPECT_EQ(after.m_Length, before.m_Length);
    EXPECT_EQ(after.m_Duration, before.m_Duration);
    EXPECT_EQ(w.path.GetNodes()[2].m_RotateMethod, RotateMethod::FromBottom);
}

// Played on the live capsule as the edge modules do: each step, every node whose time has passed is applied
// whole, then the blend into the current one.
TEST(CapsuleMovementPath, PlayingOverTimeMovesTheCharacter) {
    PathWorld w;
    w.BuildClimb();
    CapsuleTransform& live = w.hero.collider->GetCapsuleTransform();
    const float dt = 0.02f;
    float timeInNode = 0.0f;
    int steps = 0;
    // The limit of 100 steps keeps a path that never finishes from hanging the test.
    while (!w.path.IsDone() && steps < 100) {
        timeInNode += dt;
        // A loop rather than a single test, because one step can finish several nodes. The first
        // node goes at once in step 1, and in step 25 the lying node is followed in the same step
        // by the standing one, which has no duration.
        while (!w.path.IsDone() && timeInNode >= w.path.GetCurrentNode()->m_Duration) {
            // Subtracting carries the time left over into the next node. It has to come before the
            // increment, which changes what the current node is.
            timeInNode -= w.path.GetCurrentNode()->m_Duration;
            w.path.GetCurrentNode()->ApplyEntireMovement(live);
            w.path.IncrementCurrentNode();
        }
        if (!w.path.IsDone()) w.path.ApplyMotion(live, timeInNode);
        ++steps;
        if (steps == 13) {
            // 0.26 s into the 0.5 s keyframe: the character's object is where the capsule is.
            EXPECT_NEAR(w.hero.object->GetPosition().x, w.Start().x + 0.52f, 1e-3f);
        }
    }
    EXPECT_EQ(steps, 25);
    ExpectPose(live, w.Start() + Vec3(0.5f, 0.5f, 0.0f), Vec3::Up(), 1.0f);
    EXPECT_NEAR(w.hero.object->GetPosition().x, w.Start().x + 0.5f, kPoseTolerance);
    // The final node alone, from an upright capsule: placed by its middle, no turn needed.
    CapsuleTransform copy = w.hero.collider->GetCapsuleTransformCopy();
    copy.SetPosition(w.Start());
    // Without the lying pose before it there is nothing to pivot, so the capsule goes to the
    // stored offset (1, 0) rather than the (0.5, 0.5) reached by playing the path.
    w.path.ApplyFinalNode(copy);
    ExpectPose(copy, w.Start() + Vec3(1.0f, 0.0f, 0.0f), Vec3::Up(), 1.0f);
}

}  // namespace
}  // namespace velmar
