// The hero's motion rules as tables of cases: no scene, no physics world, expected values worked out here.
#include "character/ground_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velmar {
namespace {

using motion::GroundSample;
using motion::MotionInput;

constexpr float kDt = 0.02f;
// Near 32 to 50 neighbouring floats lie about 4e-6 apart, so this leaves room for only a few
// roundings. The jump cases and the drag balance, which add values of that size, pass the looser
// 1e-4 instead.
constexpr float kTolerance = 1e-5f;

// Leans on the default sample meaning "not grounded"; if that default changed, the air cases in
// every table here would turn into ground cases.
GroundSample Air() { return {}; }

// Ground rising to the right at `degrees` (negative: falling to the right).
GroundSample Ground(float degrees) {
    // This is the up vector turned counter-clockwise by the angle. At 20 degrees the normal is
    // about (-0.342, 0.940): it leans left, so the surface climbs to the right.
    const float rad = degrees * kDegToRad;
    // The first member marks the sample as grounded. The normal has length 1 by construction, so
    // expected values can multiply it by a plain magnitude.
    return {true, {-std::sin(rad), std::cos(rad)}};
}

// The unit tangent of that ground, pointing right.
Vec2 Along(float degrees) {
    // Same angle as in Ground(), so the two vectors are perpendicular: -sin * cos + cos * sin = 0.
    // Negating the result gives the direction pointing left along the same surface.
    const float rad = degrees * kDegToRad;
    return {std::cos(rad), std::sin(rad)};
}

// The right axis defaults to world right, that of an unturned capsule; just one case below passes
// another. The jump button keeps its default, which the functions under test here do not need.
MotionInput Stick(Vec2 move, Vec2 right = Vec2::Right()) {
    MotionInput input;
    input.m_Move = move;
    input.m_Right = right;
    return input;
}

// Sets the button alone and leaves the stick at its default, since a jump cut depends on the
// button and the vertical speed.
MotionInput Button(bool held) {
    MotionInput input;
    input.m_JumpHeld = held;
    return input;
}

// The hero's tunables at their editor reset.
motion::WalkSettings HeroWalk(bool grounded) {
    // Drag is left at its default, and the expected values of the walk tests count none. A case
    // that needs drag has to set it itself.
    motion::WalkSettings walk;
    // In the air the force shrinks to 90 * 0.6 = 54 while the speed limit stays 18, so air control
    // is weaker but tops out at the same speed.
    walk.m_Push = grounded ? motion::PushSettings{90.0f, 18.0f} : motion::PushSettings{90.0f * 0.6f, 18.0f};
    // The two flags are "apply on ground" and "into the ground normal". With both set, a grounded
    // hero is pulled straight into the surface instead of down along it.
    walk.m_Gravity = {50.0f, true, true};
    walk.m_Brake = {100.0f, true};
    walk.m_Friction = 8.0f;
    return walk;
}

// Compares each axis on its own and labels it, so a failure tells which one is off; the case name
// comes from the caller's trace.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

// The side comes from the sign of the horizontal speed, and the result is a unit vector along the
// surface whatever the speed. With no horizontal speed there is no side to choose, so {0, 5} must
// give zero and not a guess. A steep fall of {2, -100} still counts as moving right.
TEST(GroundMotionTest, WalkDirectionFollowsTheGroundOnTheSideTheSpeedGoes) {
    struct Case {
        const char* name;
        GroundSample ground;
        Vec2 speed;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"air",                              Air(),         {3, 0},    {0, 0}},
        {"flat, right",                      Ground(0),     {3, 0},    {1, 0}},
        {"flat, left",                       Ground(0),     {-3, 0},   {-1, 0}},
        {"flat, no horizontal speed",        Ground(0),     {0, 5},    {0, 0}},
        {"flat, falling fast to the right",  Ground(0),     {2, -100}, {1, 0}},
        {"20 deg, right: up the slope",      Ground(20),    {3, 0},    Along(20)},
        {"20 deg, left: down the slope",     Ground(20),    {-3, 0},   -Along(20)},
        {"-30 deg, right: down the slope",   Ground(-30),   {1, 0},    Along(-30)},
    };
    // clang-format on
    for (const Case& c : cases) {
        // ExpectNear reports its own lines on failure, the same for all cases. The trace adds the
        // case name, without which a failing row could not be told from the others.
        SCOPED_TRACE(c.name);
        ExpectNear(c.ground.WalkDirection(c.speed), c.expected);
    }
}

// The stick is projected on the surface tangent, and that part scales the tangent. Pushing {0.6,
// 0.8} on 20 degrees gives 0.6 * 0.940 + 0.8 * 0.342 = 0.837 of a full push, while straight up on
// flat ground has no part along it and gives zero. In the air there is no tangent, so the x part
// is used as it is.
TEST(GroundMotionTest, DirectedInputFollowsTheGroundScaledByThePushAlongIt) {
    const float c20 = std::cos(20.0f * kDegToRad);
    const float s20 = std::sin(20.0f * kDegToRad);
    struct Case {
        const char* name;
        GroundSample ground;
        MotionInput input;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"air: horizontal part only",           Air(),      Stick({0.5f, 0.8f}),   {0.5f, 0.0f}},
        {"flat, full push",                     Ground(0),  Stick({1, 0}),         {1, 0}},
        {"flat, half push",                     Ground(0),  Stick({-0.5f, 0}),     {-0.5f, 0}},
        {"flat, stick straight up: no push",    Ground(0),  Stick({0, 1}),         {0, 0}},
        {"20 deg, full push right: scaled by its part along the slope",
                                                Ground(20), Stick({1, 0}),         Along(20) * c20},
        {"20 deg, push up and right: the y counts too",
                                                Ground(20), Stick({0.6f, 0.8f}),   Along(20) * (0.6f * c20 + 0.8f * s20)},
        {"flat, capsule turned round: still the side the stick points",
                                                Ground(0),  Stick({1, 0}, {-1, 0}), {1, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turned capsule is the case that guards the sign: its right axis is (-1, 0), yet a
        // stick at (1, 0) must still come out as (1, 0).
        ExpectNear(motion::DirectedInput(c.ground, c.input), c.expected);
    }
}

// The limit is a gate and not a cap: the push is passed on whole or not at all. What is compared
// is the velocity's part along the push, so {17, 40} passes although its length is about 43. At
// exactly 18 the push still acts, which is why a walking hero can overshoot the limit by one step.
TEST(GroundMotionTest, InputPushIsDroppedWholeWhileTheSpeedAlongItExceedsTheLimit) {
    struct Case {
        const char* name;
        Vec2 acceleration;
        Vec2 velocity;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"below the limit",              {90, 0},  {10, 0},   {90, 0}},
        {"at the limit: still pushes",   {90, 0},  {18, 0},   {90, 0}},
        {"above it: nothing at all",     {90, 0},  {18.5f, 0}, {0, 0}},
        {"fast the other way: pushes",   {90, 0},  {-30, 0},  {90, 0}},
        {"only the part along counts",   {90, 0},  {17, 40},  {90, 0}},
        {"no input",                     {0, 0},   {30, 0},   {0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(motion::ClampInputAcceleration(c.acceleration, c.velocity, 18.0f), c.expected);
    }
    // Air control: the air push is the ground force times the air factor.
    ExpectNear(motion::InputAcceleration(HeroWalk(false).m_Push, Air(), Stick({1, 0}), {}), {54, 0});
    // Runs the whole chain of direction, force and limit at once: 19 along the push is over 18, so
    // a full stick yields no force.
    ExpectNear(motion::InputAcceleration(HeroWalk(true).m_Push, Ground(0), Stick({1, 0}), {19, 0}), {0, 0});
}

TEST(GroundMotionTest, GravityAndDrag) {
    // Gravity into this normal is n20 * -50, about (17.1, -47.0). Its length is still 50, but it
    // has no part along the slope that could make the hero slide.
    const Vec2 n20 = Ground(20).m_Normal;
    struct Case {
        const char* name;
        motion::GravitySettings gravity;
        GroundSample ground;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"air, into the normal: straight down",  {50, true, true},   Air(),      {0, -50}},
        {"air, straight down",                   {50, true, false},  Air(),      {0, -50}},
        {"slope, into the normal",               {50, true, true},   Ground(20), n20 * -50.0f},
        {"slope, straight down",                 {50, true, false},  Ground(20), {0, -50}},
        {"ground without gravity on ground",     {50, false, true},  Ground(20), {0, 0}},
        {"air without gravity on ground: falls", {50, false, true},  Air(),      {0, -50}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(motion::GravityAcceleration(c.gravity, c.ground), c.expected);
    }
    // With a zero constant there is no drag at any speed.
    ExpectNear(motion::DragAcceleration(0.0f, {30, -20}), {0, 0});
    // A velocity of zero has no direction to oppose, so the result must be a clean zero and not
    // the outcome of dividing by a zero length.
    ExpectNear(motion::DragAcceleration(0.5f, {0, 0}), {0, 0});
    // -0.5 |v|^2 k along v: |v| = 5, so 1.25 against the motion.
    ExpectNear(motion::DragAcceleration(0.1f, {3, 4}), {-0.75f, -1.0f});
    // Terminal speed where drag balances gravity: sqrt(2 g / k) = 20.
    ExpectNear(motion::DragAcceleration(0.25f, {0, -20}) + Vec2{0, -50}, {0, 0}, 1e-4f);
}

// Both helpers return a change of velocity for one step, limited twice: by rate * dt and by the
// speed still left along the ground. From 10 braking takes 2, from 1 it takes just 1, so the hero
// stops at zero instead of being thrown back.
TEST(GroundMotionTest, BrakingAndFrictionStopAlongTheGroundAndNeverReverse) {
    const motion::BrakeSettings braking{100.0f, true};
    // With this flag off, a push against the motion brings no braking of its own. A stick of -0.04
    // counts as released, though, so it brakes in full even here.
    const motion::BrakeSettings notWhenPushingAgainst{100.0f, false};
    const float most = 100.0f * kDt;  // 2 units/s per step
    struct Case {
        const char* name;
        motion::BrakeSettings brake;
        GroundSample ground;
        Vec2 move;
        Vec2 velocity;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"released: the most braking removes",    braking,  Ground(0),  {0, 0},     {10, 0},  {-most, 0}},
        {"released, slow: stops, never reverses", braking,  Ground(0),  {0, 0},     {1, 0},   {-1, 0}},
        {"pushing along: no braking",             braking,  Ground(0),  {1, 0},     {10, 0},  {0, 0}},
        {"pushing against: braking",              braking,  Ground(0),  {-1, 0},    {10, 0},  {-most, 0}},
        {"pushing against, not when braking",     notWhenPushingAgainst, Ground(0), {-1, 0}, {10, 0}, {0, 0}},
        {"a push inside the dead zone brakes",    notWhenPushingAgainst, Ground(0), {-0.04f, 0}, {10, 0}, {-most, 0}},
        {"at rest",                               braking,  Ground(0),  {0, 0},     {0, 0},   {0, 0}},
        {"in the air",                            braking,  Air(),      {0, 0},     {10, 0},  {0, 0}},
        {"pressed into the ground: along it only", braking, Ground(0),  {0, 0},     {10, -3}, {-most, 0}},
        {"on a slope: along the slope",           braking,  Ground(20), {0, 0},     Along(20) * 10.0f, Along(20) * -most},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change lies along the surface. For {10, -3} on flat ground it is {-2, 0}; the -3
        // into the ground is left for the move to deal with.
        ExpectNear(motion::StoppingChange(c.brake, c.ground, Stick(c.move), c.velocity, kDt), c.expected);
        // Brake() must agree with StoppingChange(): the same change added to the velocity, so {10,
        // -3} becomes {8, -3}.
        ExpectNear(motion::Brake(c.brake, c.ground, Stick(c.move), c.velocity, kDt), c.velocity + c.expected);
    }

    // Friction has its own table because it takes no stick: it acts on the ground whether the hero
    // is pushing or not.
    struct FrictionCase {
        const char* name;
        GroundSample ground;
        float friction;
        Vec2 velocity;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<FrictionCase> frictionCases = {
        {"ground: up to k dt per step",   Ground(0),  8.0f, {10, 0},   {-8.0f * kDt, 0}},
        {"slow: stops, never reverses",   Ground(0),  8.0f, {-0.1f, 0}, {0.1f, 0}},
        {"air: none",                     Air(),      8.0f, {10, 0},   {0, 0}},
        {"no friction",                   Ground(0),  0.0f, {10, 0},   {0, 0}},
        {"slope, going down it",          Ground(20), 8.0f, Along(20) * -5.0f, Along(20) * (8.0f * kDt)},
    };
    // clang-format on
    for (const FrictionCase& c : frictionCases) {
        SCOPED_TRACE(c.name);
        // The cap per step is 8 * 0.02 = 0.16. At -0.1 less than that is left, so the change is
        // exactly +0.1 and the hero stands still.
        ExpectNear(motion::FrictionChange(c.friction, c.ground, c.velocity, kDt), c.expected);
        ExpectNear(motion::ApplyFriction(c.friction, c.ground, c.velocity, kDt), c.velocity + c.expected);
    }
}

// Checks the order in which Walk() combines its parts. From rest the result is 1.8 - 0.16 = 1.64,
// so friction must act on the speed the push has already produced; taken from the starting speed
// of zero it would remove nothing. Released at 1, braking uses up the whole speed and friction
// finds nothing left to take.
TEST(GroundMotionTest, OneWalkStep) {
    const float walkGain = 90.0f * kDt;
    const float frictionLoss = 8.0f * kDt;
    const float brakeLoss = 100.0f * kDt;
    const float gravityGain = 50.0f * kDt;
    // A module with its own push and friction, the rest the hero's.
    motion::WalkSettings crouch = HeroWalk(true);
    // Force 40 with a limit of 4: from 1 the push acts and gives 1 + 0.8 - 0.4 = 1.4, while at 4.5
    // only friction is left and gives 4.1.
    crouch.m_Push = {40.0f, 4.0f};
    crouch.m_Friction = 20.0f;
    struct Case {
        const char* name;
        motion::WalkSettings walk;
        GroundSample ground;
        Vec2 move;
        Vec2 velocity;
        Vec2 expected;
    };
    // On the ground gravity still presses into it; the move then slides that part away.
    // clang-format off
    const std::vector<Case> cases = {
        {"flat, pushing from rest: input less friction", HeroWalk(true), Ground(0), {1, 0}, {0, 0},
         {walkGain - frictionLoss, -gravityGain}},
        {"flat, above the limit: friction only",          HeroWalk(true), Ground(0), {1, 0}, {18.5f, 0},
         {18.5f - frictionLoss, -gravityGain}},
        {"flat, released: braking and friction",          HeroWalk(true), Ground(0), {0, 0}, {10, 0},
         {10 - brakeLoss - frictionLoss, -gravityGain}},
        {"flat, released and slow: stops there",          HeroWalk(true), Ground(0), {0, 0}, {1, 0},
         {0, -gravityGain}},
        {"air, pushing: air control, no friction",        HeroWalk(false), Air(),    {1, 0}, {0, 5},
         {54.0f * kDt, 5 - gravityGain}},
        {"air, released: coasts",                         HeroWalk(false), Air(),    {0, 0}, {7, 5},
         {7, 5 - gravityGain}},
        {"a module's own push and friction",              crouch,          Ground(0), {1, 0}, {1, 0},
         {1 + 40.0f * kDt - 20.0f * kDt, -gravityGain}},
        {"a module's own limit",                          crouch,          Ground(0), {1, 0}, {4.5f, 0},
         {4.5f - 20.0f * kDt, -gravityGain}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(motion::Walk(c.walk, c.ground, Stick(c.move), c.velocity, kDt), c.expected);
    }
}

// The player-facing shape of the walk over many steps, as the hero would feel it on flat ground.
TEST(GroundMotionTest, HeldStickRisesToTheLimitAndReleasedStickBrakesToAStop) {
    const motion::WalkSettings walk = HeroWalk(true);
    const GroundSample flat = Ground(0);
    // The move takes the part pressed into the ground away; here only x carries on.
    Vec2 v;
    // Splits the run in two phases: a steady climb up to the first time the speed passes 18, then
    // a saw-tooth around the limit.
    bool passedLimit = false;
    for (int i = 0; i < 40; ++i) {
        const float before = v.x;
        // Each result feeds the next step. Without clearing y, gravity would pile up by 1 unit/s
        // per step.
        v = {motion::Walk(walk, flat, Stick({1, 0}), v, kDt).x, 0.0f};
        SCOPED_TRACE("held, step " + std::to_string(i));
        if (!passedLimit) {
            // The climb is 1.64 per step, so the 11th step reaches 18.04 and is the first above
            // 18.
            EXPECT_NEAR(v.x - before, (90.0f - 8.0f) * kDt, kTolerance);
        } else {
            // At 18.04 the push is dropped and friction gives 17.88; the push returns and gives
            // 19.52, which then decays by 0.16 a step. The speed therefore stays between 17.84 and
            // 19.64.
            EXPECT_GT(v.x, 18.0f - 8.0f * kDt - kTolerance) << "friction brings it back just under the limit";
            EXPECT_LE(v.x, 18.0f + (90.0f - 8.0f) * kDt + kTolerance) << "no input above the limit";
        }
        // Updated after the checks, so the step that crosses the limit is still judged as part of
        // the climb.
        passedLimit = passedLimit || v.x > 18.0f;
    }
    EXPECT_TRUE(passedLimit);
    int steps = 0;
    // The step cap ends the loop if the speed should fail to reach zero; the checks after it then
    // fail.
    while (v.x > 0.0f && steps < 30) {
        const float before = v.x;
        v = {motion::Walk(walk, flat, Stick({0, 0}), v, kDt).x, 0.0f};
        ++steps;
        EXPECT_LE(before - v.x, (100.0f + 8.0f) * kDt + kTolerance);
        EXPECT_GE(v.x, 0.0f) << "braking never reverses the motion";
    }
    // Exact equality is intended: the last step removes precisely what is left, so no small
    // remainder may survive.
    EXPECT_EQ(v.x, 0.0f);
    // 20 lies above the highest speed of the held phase, and 20 / 2.16 = 9.26 rounds up to 10
    // steps.
    EXPECT_LE(steps, static_cast<int>(std::ceil(20.0f / ((100.0f + 8.0f) * kDt))));
}

TEST(GroundMotionTest, JumpVelocity) {
    // Jump speed 32, both factors 0, and a fall is lifted to zero first. The variants below copy
    // this and change one field each, so a failing case points at that field.
    const motion::JumpSettings hero{32.0f, 0.0f, 0.0f, true};
    motion::JumpSettings noReset = hero;
    // Without the reset the jump adds to the fall: -10 + 32 = 22.
    noReset.m_ResetVerticalSpeedIfMovingDown = false;
    motion::JumpSettings aligned = hero;
    aligned.m_AlignedToGroundFactor = 1.0f;
    motion::JumpSettings overAligned = hero;
    overAligned.m_AlignedToGroundFactor = 2.0f;  // clamped to 1
    motion::JumpSettings halfAligned = hero;
    halfAligned.m_AlignedToGroundFactor = 0.5f;
    motion::JumpSettings boost = hero;
    // Adds half of the run, 10 + 5 = 15, but only from the ground; the late jump in the air keeps
    // its 10.
    boost.m_HorizontalBoostFactor = 0.5f;
    // Already of length 1 (0.36 + 0.64), so the aligned jump has a speed of exactly 32.
    const Vec2 leaning{-0.6f, 0.8f};
    // The midpoint of up and the leaning normal is (-0.3, 0.9), only 0.949 long. It is normalised
    // so that a partly aligned jump is as fast as a straight one.
    const Vec2 halfway = Vec2{-0.3f, 0.9f}.Normalized();
    struct Case {
        const char* name;
        motion::JumpSettings jump;
        GroundSample ground;
        // Passed apart from the ground sample, so an aligned jump can still use a normal when the
        // hero is in the air.
        Vec2 jumpNormal;
        Vec2 velocity;
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"standing",                            hero,        Ground(0), {0, 1},  {0, 0},    {0, 32}},
        {"keeps the run, lifts a fall to 0",    hero,        Ground(0), {0, 1},  {5, -10},  {5, 32}},
        {"keeps a rise",                        hero,        Ground(0), {0, 1},  {3, 5},    {3, 37}},
        {"no reset: the fall is kept",          noReset,     Ground(0), {0, 1},  {5, -10},  {5, 22}},
        {"along the last ground normal",        aligned,     Air(),     leaning, {0, 0},    leaning * 32.0f},
        {"factor clamped to 1",                 overAligned, Air(),     leaning, {0, 0},    leaning * 32.0f},
        {"half way to the normal",              halfAligned, Air(),     leaning, {0, 0},    halfway * 32.0f},
        {"boost along the ground",              boost,       Ground(0), {0, 1},  {10, 0},   {15, 32}},
        {"late jump in the air: no boost",      boost,       Air(),     {0, 1},  {10, -2},  {10, 32}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(motion::JumpVelocity(c.jump, c.ground, c.jumpNormal, c.velocity), c.expected, 1e-4f);
    }
}

// A cut needs three things: it is still possible, the button is up, and the rising speed is at or
// below the allowed one. Released at 31 the call waits and keeps the flag; at 30 it sets y to the
// cut speed and clears the flag. Horizontal speed is untouched throughout.
TEST(GroundMotionTest, JumpCut) {
    const motion::JumpCutSettings hero{0.0f, 30.0f};
    // With a cut speed above zero the cut may only lower the speed: 25 drops to 10, but 5 stays 5,
    // since setting it to 10 would push the hero upward.
    const motion::JumpCutSettings cutTo10{10.0f, 30.0f};
    struct Case {
        const char* name;
        motion::JumpCutSettings cut;
        bool possible;
        bool held;
        Vec2 velocity;
        // The velocity of the step before, which lets the call notice a drop through the cut
        // speed: from 1 to -1 passes 0, so the chance is over even with the button held.
        Vec2 previous;
        Vec2 expected;
        bool stillPossible;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"released, still above the allowed speed: waits", hero, true,  false, {2, 31},  {2, 32},  {2, 31}, true},
        {"released at the allowed speed: cut",             hero, true,  false, {2, 30},  {2, 31},  {2, 0},  false},
        {"released below it: cut",                         hero, true,  false, {2, 20},  {2, 21},  {2, 0},  false},
        {"held: no cut",                                   hero, true,  true,  {2, 20},  {2, 21},  {2, 20}, true},
        {"not possible: no cut",                           hero, false, false, {2, 20},  {2, 21},  {2, 20}, false},
        {"fell through the cut speed: over",               hero, true,  true,  {2, -1},  {2, 1},   {2, -1}, false},
        {"released while falling: over, speed kept",       hero, true,  false, {2, -5},  {2, -4},  {2, -5}, false},
        {"cut to a higher speed",                          cutTo10, true, false, {2, 25}, {2, 26}, {2, 10}, false},
        {"already under the higher cut speed: kept",       cutTo10, true, false, {2, 5},  {2, 6},  {2, 5},  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const motion::JumpCutResult r =
            motion::JumpCut(c.cut, c.possible, Button(c.held), c.velocity, c.previous);
        // Compared exactly, since y is either kept as it was or replaced by the setting, with no
        // arithmetic in between.
        EXPECT_EQ(r.m_Velocity, c.expected);
        EXPECT_EQ(r.m_CutPossible, c.stillPossible);
    }
}

}  // namespace
}  // namespace velmar
