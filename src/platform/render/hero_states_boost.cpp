// Bursts and flight: the dash, the double jump and the jetpack.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends three states with grounding off, so each hip height is placed by hand. The dash and the
// somersault turn the whole body with spin and play once; the jetpack stays upright and loops with
// small limb movements.
void AddBoostStates(std::vector<StateArt>& art) {
    // A dive stretched flat along the dash, fists first; played once, since the dash lasts one step.
    art.push_back({"Dash", 3, 14.0f, false, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-10.0f, 46.0f};
                       // Frame 0 is the gathered pose and both later frames are fully stretched:
                       // the far knee goes from 40 to 10, the near arm from 150 to 162. Between
                       // frames 1 and 2 just the spin and the scarf still move.
                       const float stretch = k == 0 ? 0.0f : 1.0f;
                       p.spin = 76.0f + 4.0f * static_cast<float>(k);
                       p.head = 8.0f - 18.0f * stretch;
                       p.thigh = {-14.0f + 8.0f * stretch, -4.0f + 2.0f * stretch};
                       p.knee = {40.0f - 30.0f * stretch, 24.0f - 18.0f * stretch};
                       p.arm = {12.0f, 150.0f + 12.0f * stretch};
                       p.elbow = {20.0f, 30.0f - 20.0f * stretch};
                       p.scarfLift = 1.0f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
    // A tucked forward somersault, once round.
    art.push_back({"DoubleJump", 4, 16.0f, false, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {0.0f, 44.0f};
                       // Divides by n, not n - 1: the frames turn 30, 120, 210 and 300 degrees, so
                       // the upright start is not drawn again at the end.
                       p.spin = 30.0f + 360.0f * static_cast<float>(k) / static_cast<float>(n);
                       p.torso = 22.0f;
                       p.head = 10.0f;
                       p.thigh = {96.0f, 106.0f};
                       p.knee = {135.0f, 140.0f};
                       p.arm = {50.0f, 62.0f};
                       p.elbow = {70.0f, 60.0f};
                       p.scarfLift = 0.7f;
                       p.scarfPhase = Phase(k, n);
                       return p;
                   }});
    // Upright in flight, legs hanging, the tank's flame flickering below.
    art.push_back({"Jetpack", 4, 12.0f, true, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {4.0f, 50.0f};
                       const float w = std::sin(Phase(k, n));
                       p.torso = 10.0f;
                       p.head = -6.0f;
                       // w stays between -1 and 1 and enters the legs with opposite signs: as the
                       // far thigh goes from 5 to 11, the near one goes from 23 to 17.
                       p.thigh = {8.0f + 3.0f * w, 20.0f - 3.0f * w};
                       p.knee = {22.0f, 34.0f};
                       p.arm = {40.0f + 4.0f * w, 62.0f - 4.0f * w};
                       p.elbow = {70.0f, 64.0f};
                       p.scarfLift = 0.55f;
                       p.scarfPhase = Phase(k, n);
                       const float flames[] = {44.0f, 52.0f, 40.0f, 54.0f};
                       // The modulo keeps the index inside the four lengths if the state is given
                       // more frames. Each length is above 0, which is what makes the pack a
                       // jetpack.
                       p.jetFlame = flames[k % 4];
                       return p;
                   }});
}

}  // namespace velmar::hero_art
