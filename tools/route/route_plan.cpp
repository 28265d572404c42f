/*
 * Turns the text of a plan into a RoutePlan, one line at a time. ParseRoutePlan cuts a line into
 * words, handles the `route` and `seed` lines itself and reads any other line as a cue: first the
 * words ParseCondition accepts, then actions taken by ParseAction. These two answer in two ways:
 * the return value says whether the word was taken, and a filled `what` says it was recognised but
 * is malformed. ParseRoutePlan puts the file and line in front of that message and gives up at the
 * first error, so a caller gets a whole plan or none.
 */
#include "route/route_plan.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace velmar::route {
namespace {

// Without a '#', find gives npos and substr keeps the whole line. "x>=a:40 jump 12 # hop" gives
// three words; a blank line or a pure comment gives none, which the caller skips.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole word must be consumed, so "12x" fails because `end` stops at the x. The finite check
// refuses "inf", "nan" and values too large for a float. `out` may be overwritten even when this
// returns false.
bool ToFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Demanding a digit first shuts out the signs and leading blanks that strtol would accept. The
// upper limit of 1000000 is small enough for a float to hold each count exactly. On failure `out`
// is left as it was.
bool ToCount(const std::string& s, float& out) {
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != '\0' || v < 1 || v > 1000000) return false;
    out = static_cast<float>(v);
    return true;
}

// The cast to unsigned char is needed because isalnum is undefined for negative char values, which
// bytes outside ASCII can be.
bool IsName(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return true;
}

// "x>=a:40" and the like; false when the word is not a position condition, `bad` when it looks like one but
// is malformed.
bool ParsePosition(const std::string& w, Condition& c, bool& bad) {
    // Four characters are the axis, the two of the comparison and at least one more, so the
    // searches from index 3 below stay inside the word.
    if (w.size() < 4 || (w[0] != 'x' && w[0] != 'y') ||
        (w.compare(1, 2, ">=") != 0 && w.compare(1, 2, "<=") != 0))
        return false;
    const bool atLeast = w[1] == '>';
    c.kind = w[0] == 'x' ? (atLeast ? Condition::Kind::XAtLeast : Condition::Kind::XAtMost)
                         : (atLeast ? Condition::Kind::YAtLeast : Condition::Kind::YAtMost);
    const size_t colon = w.find(':', 3);
    // The missing colon has to be tested first: npos + 1 wraps to 0 and would hand the whole word
    // to ToFloat. In "x>=a:40" the colon is at 4, the leg is "a" and the value 40. "x>=:40" is bad
    // because the leg name is empty.
    bad = colon == std::string::npos || !IsName(w.substr(3, colon - 3)) ||
          !ToFloat(w.substr(colon + 1), c.value);
    if (!bad) c.leg = w.substr(3, colon - 3);
    return true;
}

// One condition word, or false when the word is not a condition.
bool ParseCondition(const std::string& w, Condition& c, std::string& what) {
    bool bad = false;
    if (ParsePosition(w, c, bad)) {
        // A malformed position still returns true, so the caller reports this message instead of
        // trying the word as an action.
        if (bad) what = "\"" + w + "\" is not a position: expected x>=LEG:X, x<=LEG:X, y>=LEG:Y or y<=LEG:Y";
        return true;
    }
    using K = Condition::Kind;
    static const std::pair<const char*, K> kFlags[] = {{"grounded", K::Grounded}, {"airborne", K::Airborne},
                                                       {"rising", K::Rising},     {"falling", K::Falling},
                                                       {"wall", K::Wall},         {"edge", K::Edge}};
    for (const auto& [name, kind] : kFlags) {
        if (w == name) {
            c.kind = kind;
            return true;
        }
    }
    // rfind with position 0 can match at the start of the word only, so this is a prefix test.
    if (w.rfind("module=", 0) == 0) {
        c.kind = K::Module;
        c.name = w.substr(7);
        if (!IsName(c.name)) what = "\"" + w + "\" names no module";
        return true;
    }
    if (w.rfind("steps=", 0) == 0) {
        c.kind = K::Steps;
        if (!ToCount(w.substr(6), c.value)) what = "\"" + w + "\": the steps must be a whole number from 1";
        return true;
    }
    if (w.rfind("time>=", 0) == 0) {
        c.kind = K::TimeAtLeast;
        if (!ToFloat(w.substr(6), c.value)) what = "\"" + w + "\": the time is not a number";
        return true;
    }
    return false;
}

// The action starting at words[i]; advances i past its arguments. An empty `what` with false: not an action.
bool ParseAction(const std::vector<std::string>& words, size_t& i, Action& a, std::string& what) {
    using K = Action::Kind;
    const std::string& w = words[i];
    // Gives null past the end of the line, which is why the checks below test arg(k) before they
    // dereference it.
    auto arg = [&](size_t k) -> const std::string* { return i + k < words.size() ? &words[i + k] : nullptr; };
    auto axis = [&](K kind, float v) {
        a.kind = kind;
        a.value = v;
        return true;
    };
    if (w == "right") return axis(K::Horizontal, 1);
    if (w == "left") return axis(K::Horizontal, -1);
    if (w == "stop") return axis(K::Horizontal, 0);
    if (w == "up") return axis(K::Vertical, 1);
    if (w == "down") return axis(K::Vertical, -1);
    if (w == "level") return axis(K::Vertical, 0);
    if (w == "bot" || w == "nobot") return axis(K::Bot, w == "bot" ? 1.0f : 0.0f);
    if (w == "stick" || w == "aim") {
        float h = 0, v = 0;
        if (!arg(1) || !arg(2) || !ToFloat(*arg(1), h) || !ToFloat(*arg(2), v) || std::fabs(h) > 1 ||
            std::fabs(v) > 1) {
            what = "expected: " + w + " H V (each from -1 to 1)";
            return false;
        }
        // Leaves i on the last argument, and the caller's ++i then reaches the next word: for
        // "stick 0.5 1 jump 12", i goes from 0 to 2 and the loop goes on at 3. `w` stays bound to
        // the command word although i has moved, so the test below still works.
        i += 2;
        if (w == "aim") {
            a.kind = K::Aim;
            a.value = h;
            a.value2 = v;
            return true;
        }
        // Two axes: the caller splits `stick` into its across and up-down halves.
        a.kind = K::Horizontal;
        a.value = h;
        a.value2 = v;
        a.button = "stick";
        return true;
    }
    if (w == "jump") {
        a.kind = K::Press;
        a.button = "Jump";
        if (!arg(1) || !ToCount(*arg(1), a.value)) {
            what = "expected: jump STEPS (a whole number from 1)";
            return false;
        }
        i += 1;
        return true;
    }
    if (w == "press") {
        a.kind = K::Press;
        if (!arg(1) || !IsName(*arg(1)) || !arg(2) || !ToCount(*arg(2), a.value)) {
            what = "expected: press BUTTON STEPS";
            return false;
        }
        a.button = *arg(1);
        i += 2;
        return true;
    }
    if (w == "hold" || w == "release") {
        a.kind = w == "hold" ? K::Hold : K::Release;
        if (!arg(1) || !IsName(*arg(1))) {
            what = "expected: " + w + " BUTTON";
            return false;
        }
        a.button = *arg(1);
        i += 1;
        return true;
    }
    return false;
}

}  // namespace

std::optional<RoutePlan> ParseRoutePlan(const std::string& text, const std::string& file,
                                        std::string& error) {
    RoutePlan plan;
    plan.file = file;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveRoute = false;
    // Takes lineNo by reference, so a message names the line reached when it is called. The
    // returned nullopt converts to the empty optional of the function.
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        if (w[0] == "route") {
            if (haveRoute) return fail("a second \"route\" line");
            float n = 0;
            // ToCount already refuses anything below 1, so only the upper end is tested here. A
            // scene route leaves plan.level at 0, and PlayRoute chooses how to load by that.
            if (w.size() == 3 && w[1] == "level" && ToCount(w[2], n) && n <= 24) {
                plan.level = static_cast<int>(n);
            } else if (w.size() == 3 && w[1] == "scene") {
                plan.sceneFile = w[2];
            } else {
                return fail("expected: route level N (1..24) or route scene FILE");
            }
            haveRoute = true;
            continue;
        }
        if (!haveRoute) return fail("the plan must start with its \"route\" line");
        if (w[0] == "seed") {
            char* end = nullptr;
            errno = 0;
            // strtoull would accept a minus sign and wrap the number into a huge unsigned one, so
            // the sign is refused before the conversion.
            if (w.size() != 2 || w[1].empty() || w[1][0] == '-') return fail("expected: seed N");
            plan.seed = std::strtoull(w[1].c_str(), &end, 10);
            if (errno == ERANGE || !end || *end != '\0') return fail("expected: seed N");
            continue;
        }
        Cue cue;
        cue.line = lineNo;
        // Keeps the cue as written, minus its comment and trailing blanks, for the trace and the
        // failure messages.
        cue.text = line.substr(0, line.find('#'));
        while (!cue.text.empty() && std::isspace(static_cast<unsigned char>(cue.text.back())))
            cue.text.pop_back();
        size_t i = 0;
        std::string what;
        // Stops at the first word that is no condition and leaves i there, where the action loop
        // takes over.
        for (; i < w.size(); ++i) {
            Condition c;
            if (!ParseCondition(w[i], c, what)) break;
            // The word was taken as a condition, but a filled `what` means its value or name was
            // malformed.
            if (!what.empty()) return fail(what);
            cue.conditions.push_back(c);
        }
        for (; i < w.size(); ++i) {
            Action a;
            if (!ParseAction(w, i, a, what)) {
                if (!what.empty()) return fail(what);
                Condition c;
                // The word is tried as a condition just to choose the better message: "right
                // grounded" is told that the condition comes after an action, not that the word is
                // unknown.
                if (ParseCondition(w[i], c, what)) return fail("condition \"" + w[i] + "\" after an action");
                return fail("unknown word \"" + w[i] + "\"");
            }
            if (a.button == "stick") {
                a.button.clear();
                Action v{Action::Kind::Vertical, "", a.value2, 0};
                cue.actions.push_back(a);
                cue.actions.push_back(v);
            } else {
                cue.actions.push_back(a);
            }
        }
        if (cue.actions.empty()) return fail("a cue needs an action");
        plan.cues.push_back(std::move(cue));
    }
    if (!haveRoute) {
        lineNo = 1;
        return fail("missing the \"route\" line");
    }
    return plan;
}

}  // namespace velmar::route
