#include "levelc/gap_report.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "levelc/reach_table.hpp"

namespace velmar::levels {
namespace {

using Set = std::set<std::string>;

// A ceiling this far over the floor is out of every arc's way (the double jump's same-step re-press rises
// 31.62, and the body is 2 tall): the gap is judged as under open sky.
constexpr int kCeilingOutOfReach = 34;

bool Has(const Set& set, const std::vector<std::string>& modules) {
    return std::all_of(modules.begin(), modules.end(),
                       [&](const std::string& m) { return set.count(m) > 0; });
}

bool LedgesIn(const Set& set) {
    return set.count("LedgeHang") && (set.count("EdgeClimb") || set.count("EdgeJump"));
}

// A held wall jump and steering back climbs any face it can cling to (the walls note; measured in the game
// with velmar-route: two wall jumps up a 30-high face).
bool WallJumpClimbs(const Set& set) {
    return set.count("WallJump") && (set.count("WallSlide") || set.count("WallStick"));
}

// Every module any reach row or the lock line names: the ones the plan can lock.
Set KnownModules(const AbilityPlan& abilities) {
    Set all(abilities.locked.begin(), abilities.locked.end());
    for (const ReachRow& row : ReachRows()) all.insert(row.modules.begin(), row.modules.end());
    for (const AbilityChange& c : abilities.changes) all.insert(c.name);
    all.insert({"WallJump", "WallSlide", "WallStick", "LedgeHang", "EdgeClimb", "EdgeJump"});
    return all;
}

Set UnlockedAt(const AbilityPlan& abilities, const Set& known, int plane, int column) {
    Set out;
    for (const std::string& m : known)
        if (abilities.IsUnlocked(m, plane, column)) out.insert(m);
    return out;
}

// The first move in the table, of those the set holds, that clears the jump by the rule.
const ReachRow* FirstClearing(const Set& set, const Gap& g, const JumpRule& rule, bool tricks) {
    for (const ReachRow& row : ReachRows()) {
        if (row.boundOnly && !tricks) continue;
        if (Has(set, row.modules) && Clears(row, g.width, g.deltaHeight, rule, g.faceAtLanding)) return &row;
    }
    return nullptr;
}

// Under a ceiling: the first move, of those the set holds, that clears the gap by the rule.
const RoofReachRow* FirstClearingUnderRoof(const Set& set, const Gap& g, const JumpRule& rule, bool tricks) {
    for (const RoofReachRow& row : RoofReachRows()) {
        if (row.boundOnly && !tricks) continue;
        if (Has(set, row.modules) && ClearsUnderRoof(row, g.width, g.deltaHeight, g.headroom, rule)) return &row;
    }
    return nullptr;
}

// A gap under a ceiling is judged by what the moves do under it; the same questions as under open sky.
void JudgeUnderRoof(Gap& g, const Set& unlocked, const Set& older, const std::vector<std::string>& taught,
                    int world, std::vector<TeachingCheck>& checks) {
    const JumpRule sizing = SizingRule(world, LedgesIn(unlocked));
    const RoofReachRow* row = FirstClearingUnderRoof(older, g, sizing, false);
    if (!row) row = FirstClearingUnderRoof(unlocked, g, sizing, false);
    g.withinReach = row != nullptr;
    g.needs = row ? row->name : "";
    if (!row) return;
    const bool usesTaught = std::any_of(row->modules.begin(), row->modules.end(), [&](const std::string& m) {
        return std::find(taught.begin(), taught.end(), m) != taught.end();
    });
    if (!usesTaught) return;
    g.gate = !FirstClearingUnderRoof(older, g, BoundRule(LedgesIn(older)), true);
    if (!g.gate) return;
    for (TeachingCheck& c : checks)
        if (std::find(row->modules.begin(), row->modules.end(), c.move) != row->modules.end()) ++c.gates;
}

bool Uses(const ReachRow& row, const std::vector<std::string>& taught) {
    for (const std::string& m : row.modules)
        if (std::find(taught.begin(), taught.end(), m) != taught.end()) return true;
    return false;
}

}  // namespace

bool StepsChecked(int world) { return world == 3; }

bool GridReachSized(int world) { return world != 3; }

bool AbilityPlan::IsUnlocked(const std::string& name, int plane, int column) const {
    bool locked = std::find(this->locked.begin(), this->locked.end(), name) != this->locked.end();
    for (const AbilityChange& c : changes) {
        if (c.name != name) continue;
        if (c.plane < plane || (c.plane == plane && c.column <= column)) locked = c.lock;
    }
    return !locked;
}

std::vector<std::string> AbilityPlan::Taught() const {
    std::vector<std::string> out;
    for (const AbilityChange& c : changes)
        if (!c.lock && std::find(out.begin(), out.end(), c.name) == out.end()) out.push_back(c.name);
    return out;
}

std::vector<TeachingCheck> JudgeReach(const LevelSource& level, const AbilityPlan& abilities,
                                      const std::vector<std::string>& planeNames, std::vector<Gap>& gaps,
                                      std::vector<Gap>& steps) {
    const Set known = KnownModules(abilities);
    const std::vector<std::string> taught = abilities.Taught();
    auto planeOf = [&](const std::string& leg) {
        const auto it = std::find(planeNames.begin(), planeNames.end(), leg);
        return it == planeNames.end() ? 0 : static_cast<int>(it - planeNames.begin());
    };
    std::vector<TeachingCheck> checks;
    for (const std::string& m : taught) checks.push_back({m, false, 0});

    auto judge = [&](Gap& g, bool step) {
        if (!g.bridgedBy.empty()) return;
        const Set unlocked = UnlockedAt(abilities, known, planeOf(g.leg), g.fromColumn);
        Set older = unlocked;
        for (const std::string& m : taught) older.erase(m);
        if (!step && g.headroom >= 0 && g.headroom < kCeilingOutOfReach) {
            JudgeUnderRoof(g, unlocked, older, taught, level.world, checks);
            return;
        }
        const JumpRule sizing = SizingRule(level.world, LedgesIn(unlocked));
        // The older moves first: a jump they clear is theirs, even where a taught move clears it too.
        const ReachRow* row = FirstClearing(older, g, sizing, false);
        if (!row) row = FirstClearing(unlocked, g, sizing, false);
        if (!row && g.facingWall && WallJumpClimbs(unlocked)) {
            g.needs = "wall jumps";
            g.withinReach = true;
            return;
        }
        g.withinReach = row != nullptr;
        g.needs = row ? row->name : "";
        if (!row || !Uses(*row, taught)) return;
        // Only a taught move clears it by the sizing rule; a gate if the older moves fail even at their
        // bounds. Any face is climbed by wall jumps, so only a gap can be a gate for a level with them.
        const bool climbedByWallJumps = step && WallJumpClimbs(older);
        g.gate = !climbedByWallJumps && !FirstClearing(older, g, BoundRule(LedgesIn(older)), true);
        if (!g.gate) return;
        for (TeachingCheck& c : checks)
            if (std::find(row->modules.begin(), row->modules.end(), c.move) != row->modules.end()) ++c.gates;
    };
    for (Gap& g : gaps) judge(g, false);
    for (Gap& s : steps) judge(s, true);

    // A taught move can gate if one of its moves carries farther, by the sizing rule, than every older move
    // does at its bound, where the hero first has it.
    for (TeachingCheck& c : checks) {
        const AbilityChange* first = nullptr;
        for (const AbilityChange& ch : abilities.changes)
            if (!first && ch.name == c.move && !ch.lock) first = &ch;
        Set unlocked = UnlockedAt(abilities, known, first->plane, first->column);
        Set older = unlocked;
        for (const std::string& m : taught) older.erase(m);
        float olderBest = 0.0f;
        for (const ReachRow& row : ReachRows())
            if (Has(older, row.modules)) olderBest = std::max(olderBest, row.flat);
        const float share = SizingShare(level.world);
        for (const ReachRow& row : ReachRows()) {
            const bool itsOwn =
                std::find(row.modules.begin(), row.modules.end(), c.move) != row.modules.end();
            if (itsOwn && !row.boundOnly && Has(unlocked, row.modules) && share * row.flat > olderBest)
                c.gateable = true;
        }
        // And under a ceiling the level has over a gap, against the older moves under the same ceiling.
        for (const RoofReachRow& row : RoofReachRows()) {
            const bool itsOwn =
                std::find(row.modules.begin(), row.modules.end(), c.move) != row.modules.end();
            const bool ceilingInLevel = std::any_of(gaps.begin(), gaps.end(),
                                                    [&](const Gap& g) { return g.headroom == row.headroom; });
            if (!itsOwn || row.boundOnly || !ceilingInLevel || !Has(unlocked, row.modules)) continue;
            float olderUnderRoof = 0.0f;
            for (const RoofReachRow& o : RoofReachRows())
                if (o.headroom == row.headroom && Has(older, o.modules))
                    olderUnderRoof = std::max(olderUnderRoof, LedgesIn(older) ? o.ledgeBound : o.flat);
            if (share * row.flat > olderUnderRoof) c.gateable = true;
        }
    }
    return checks;
}

}  // namespace velmar::levels
