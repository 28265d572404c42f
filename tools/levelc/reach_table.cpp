#include "levelc/reach_table.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::levels {
namespace {

// What a wall jump and a double jump steered back add over where the hero clings to a face.
constexpr float kFaceClimb = 7.6f;
// A wall climb goes up any face at its climbing speed.
constexpr float kClimbAnyHeight = 1.0e6f;
// The sprint jump's row was measured taking off at 28.0; the sprint cruises as low as 25.8, so a jump asked
// for carries this share of it.
constexpr float kSprintLowShare = 25.8f / 28.0f;

bool IsClimb(const ReachRow& row) { return row.flat <= 0.0f; }

}  // namespace

const std::vector<ReachRow>& ReachRows() {
    // velmar-reach with the hero template, and the walls note (wall run: a held jump standing at a face with
    // the wall slide and the wall run unlocked).
    // clang-format off
    static const std::vector<ReachRow> rows = {
        //                                                   height apex   flat   +4     +8     -8
        {"jump",                    {},                     10.56f, 12.2f, 24.9f, 22.2f, 18.5f, 28.9f},
        {"dash",                    {"Dash"},               10.56f, 12.2f, 32.4f, 28.3f, 22.5f, 38.8f},
        {"sprint jump",             {"Sprint"},             10.56f, 17.9f * kSprintLowShare, 36.4f * kSprintLowShare,
                                                                    32.5f * kSprintLowShare, 27.2f * kSprintLowShare,
                                                                    42.3f * kSprintLowShare},
        {"dash up",                 {"Dash"},               15.27f, 22.0f, 38.4f, 36.1f, 33.3f, 42.3f},
        {"dash straight up",        {"Dash"},               19.86f, 20.3f, 36.9f, 35.1f, 33.2f, 39.9f},
        {"double jump",             {"DoubleJump"},         17.56f, 22.9f, 39.2f, 37.2f, 35.0f, 42.5f},
        {"double jump and dash",    {"DoubleJump", "Dash"}, 17.56f, 22.9f, 48.8f, 45.7f, 42.2f, 54.0f},
        {"jetpack",                 {"Jetpack"},            26.47f, 45.5f, 65.4f, 63.8f, 62.1f, 68.1f},
        {"wall run",                {"WallRun"},            32.47f, 0, 0, 0, 0, 0},
        {"wall climb",              {"WallClimb"},          kClimbAnyHeight, 0, 0, 0, 0, 0},
        {"double jump, re-pressed", {"DoubleJump"},         31.62f, 22.6f, 44.3f, 42.9f, 41.3f, 46.8f, true},
        // Clinging to the face a double jump reaches (the wall slide holds him and gives the double jump
        // back), a wall jump and a second double jump steered back bring the feet 7.6 over the cling
        // (velmar-route on a 48-high face).
        {"double jump, then off the face", {"DoubleJump", "WallJump", "WallSlide"},
                                                            17.56f, 22.9f, 39.2f, 37.2f, 35.0f, 42.5f, false, kFaceClimb},
    };
    // clang-format on
    return rows;
}

float SizingShare(int world) {
    switch (world) {
        case 1:
            return 0.65f;
        case 2:
            return 0.75f;
        default:
            return 0.85f;
    }
}

int PlainStepUp(int world) { return world == 1 ? 6 : 8; }

JumpRule SizingRule(int world, bool ledges) {
    JumpRule r;
    r.share = SizingShare(world);
    r.ledgeReach = kLedgeReachSizing;
    r.ledges = ledges;
    r.plainStepUp = PlainStepUp(world);
    r.sizing = true;
    return r;
}

JumpRule BoundRule(bool ledges) {
    JumpRule r;
    r.ledges = ledges;
    return r;
}

float ReachAt(const ReachRow& row, float rise) {
    if (rise <= -8.0f) return row.down8;
    if (rise > row.height) return 0.0f;
    struct Point {
        float rise, distance;
    };
    const Point points[] = {{-8.0f, row.down8}, {0.0f, row.flat}, {4.0f, row.up4}, {8.0f, row.up8}};
    Point last = points[0];
    for (const Point& p : points) {
        if (rise <= p.rise) {
            const float t = (rise - last.rise) / (p.rise - last.rise);
            return last.distance + (p.distance - last.distance) * t;
        }
        last = p;
    }
    // Above the highest measured rise: on to where the arc tops out.
    const float t = (rise - last.rise) / (row.height - last.rise);
    return last.distance + (row.apex - last.distance) * t;
}

bool Clears(const ReachRow& row, int width, int rise, const JumpRule& rule, bool face) {
    const float r = static_cast<float>(rise);
    const float ledge = rule.ledges ? rule.ledgeReach : 0.0f;
    if (row.faceClimb > 0.0f) {
        // Anywhere the arc meets the face, then the climb off it.
        const float climb = (rule.sizing ? rule.share : 1.0f) * row.faceClimb + ledge;
        return face && r <= row.height + climb &&
               static_cast<float>(width) <= rule.share * ReachAt(row, std::max(r - climb, 0.0f));
    }
    if (IsClimb(row)) {
        // Up a face from its foot: the share of the climb, then a ledge over its top.
        const float reach = (rule.sizing ? rule.share : 1.0f) * row.height + ledge;
        return width == 0 && r <= reach;
    }
    // Landing on top: the plain jump is held to the world's step-up, a taught jump to its share of height.
    float stepLimit = row.height;
    if (rule.sizing)
        stepLimit =
            row.name == "jump" ? static_cast<float>(rule.plainStepUp) : std::round(rule.share * row.height);
    const float w = static_cast<float>(width);
    if (r <= stepLimit && w <= rule.share * ReachAt(row, r)) return true;
    // Caught by the hands on a ledge: the feet need only come within the ledge reach of its top.
    return rule.ledges && r <= row.height + ledge && w <= rule.share * ReachAt(row, r - ledge);
}

const std::vector<RoofReachRow>& RoofReachRows() {
    // velmar-route on a test hall (a floor under a ceiling 4 above it, a pit 80 wide), the hero at full
    // run jumping 0.4 before the edge; each distance to where the feet last go below the level, and each row
    // the best of the timings tried (the second jump 1-44 steps after the take-off; the dash 1-29; the dash
    // 1-15 steps, then the second jump 1-49 after it). A jump bonks and comes down at once; the second jump
    // is best late, from below the floor's edge, and carries much farther after a dash.
    // clang-format off
    static const std::vector<RoofReachRow> rows = {
        // name                                   modules                 headroom flat    ledge 1.6 ledge 2.05
        {"jump under a roof",                     {},                     4,       6.49f,  8.27f,  8.69f},
        {"dash under a roof",                     {"Dash"},               4,       11.55f, 14.81f, 15.56f},
        {"double jump under a roof",              {"DoubleJump"},         4,       26.0f,  27.78f, 28.2f},
        {"dash, then double jump under a roof",   {"DoubleJump", "Dash"}, 4,       42.5f,  46.13f, 46.93f},
    };
    // clang-format on
    return rows;
}

bool ClearsUnderRoof(const RoofReachRow& row, int width, int rise, int headroom, const JumpRule& rule) {
    if (rise != 0 || headroom != row.headroom) return false;
    const float reach = !rule.ledges ? row.flat : rule.sizing ? row.ledgeSizing : row.ledgeBound;
    return static_cast<float>(width) <= rule.share * reach;
}

}  // namespace velmar::levels
