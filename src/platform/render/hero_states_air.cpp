// Jumps and falls: straight up or sideways, rising or falling.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Builds the airborne states from one shared pose function, varied by arm height, leg tuck, spread
// and flail. The order of the appends fixes where their frames land in the sheet.
void AddAirStates(std::vector<StateArt>& art) {
    const auto air = [](float armsUp, float legsTuck, float spread, float flail) {
        // Captures by value: the returned function outlives this call of air, so references to the
        // parameters would dangle.
        return [=](int k, int n) {
            Pose p;
            p.grounded = false;
            p.hip = {0.0f, 44.0f};
            const float f = std::sin(Phase(k, n)) * flail;
            p.torso = spread * 0.15f;
            // JumpSide (tuck 20, spread 45) gives thighs of -27 + 8 = -19 and 45 + 20 = 65: far
            // leg behind, near leg in front.
            p.thigh = {-spread * 0.6f + legsTuck * 0.4f, spread + legsTuck};
            p.knee = {legsTuck + 20.0f, legsTuck + spread * 0.6f + 10.0f};
            p.arm = {armsUp + f - spread * 0.5f, armsUp - f + spread * 0.3f};
            p.elbow = {25.0f, 25.0f};
            p.scarfLift = 0.6f;
            p.scarfPhase = Phase(k, n);
            return p;
        };
    };
    art.push_back({"JumpStraight", 2, 8.0f, true, air(150.0f, 25.0f, 5.0f, 8.0f)});
    art.push_back({"JumpSide", 2, 8.0f, true, air(110.0f, 20.0f, 45.0f, 10.0f)});
    art.push_back({"FallUpStraight", 2, 8.0f, true, air(120.0f, 10.0f, 5.0f, 14.0f)});
    art.push_back({"FallUpSide", 2, 8.0f, true, air(95.0f, 12.0f, 35.0f, 14.0f)});
    art.push_back({"FallStraight", 2, 10.0f, true, air(140.0f, 0.0f, 10.0f, 22.0f)});
    art.push_back({"FallSide", 2, 10.0f, true, air(120.0f, 5.0f, 30.0f, 22.0f)});
}

}  // namespace velmar::hero_art
