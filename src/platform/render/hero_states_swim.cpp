// Swimming and treading water.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends two states with grounding off, as the figure would otherwise be shifted onto the ground
// line. Swim drives its limbs from the frame's phase, SwimIdle from a plain sign per frame.
void AddSwimStates(std::vector<StateArt>& art) {
    art.push_back({"Swim", 4, 8.0f, true, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       // The torso leans 72 degrees forward from the hip, so setting the hip back
                       // keeps the body nearer the origin.
                       p.hip = {-18.0f, 44.0f};
                       const float q = Phase(k, n);
                       p.torso = 72.0f;
                       p.head = -50.0f;
                       p.thigh = {-70.0f + 14.0f * std::sin(q), -70.0f - 14.0f * std::sin(q)};
                       p.knee = {15.0f, 15.0f};
                       p.arm = {80.0f + 60.0f * std::sin(q), 80.0f - 60.0f * std::sin(q)};
                       p.elbow = {20.0f, 20.0f};
                       p.scarfLift = 0.9f;
                       p.scarfPhase = q;
                       return p;
                   }});
    art.push_back({"SwimIdle", 2, 4.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       // The sign gives two fixed poses: thighs at 5 and 5 with arms at 105 and
                       // 45, then thighs at -25 and 35 with arms at 55 and 95.
                       const float s = k == 0 ? 1.0f : -1.0f;
                       p.torso = 6.0f;
                       p.thigh = {-10.0f + 15.0f * s, 20.0f - 15.0f * s};
                       p.knee = {40.0f, 40.0f};
                       p.arm = {80.0f + 25.0f * s, 70.0f - 25.0f * s};
                       p.elbow = {30.0f, 30.0f};
                       p.scarfLift = 0.5f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
}

}  // namespace velmar::hero_art
