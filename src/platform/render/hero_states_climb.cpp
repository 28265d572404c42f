// Ladders and nets, ziplines and skate lines.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends the states for holding on to or riding something. Climb, ClimbIdle and Zipline switch
// grounding off, so the body stays where the hip puts it; Skateline leaves it on, so its lowest
// point rests on the ground line.
void AddClimbStates(std::vector<StateArt>& art) {
    art.push_back({"Climb", 4, 8.0f, true, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       const float s = std::sin(Phase(k, n));
                       p.torso = 8.0f;
                       p.head = -10.0f;
                       // Opposite signs make a crossed climb: at s = 1 the far thigh is at 60 and
                       // the near arm at 155, while the near thigh drops to 10 and the far arm to
                       // 105.
                       p.thigh = {35.0f + 25.0f * s, 35.0f - 25.0f * s};
                       p.knee = {60.0f + 30.0f * s, 60.0f - 30.0f * s};
                       p.arm = {130.0f - 25.0f * s, 130.0f + 25.0f * s};
                       p.elbow = {25.0f, 25.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"ClimbIdle", 2, 2.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.torso = 8.0f;
                       // The only movement of this state: the head goes from -10 to -6, with half
                       // a second per frame.
                       p.head = -10.0f + 4.0f * static_cast<float>(k);
                       p.thigh = {40.0f, 30.0f};
                       p.knee = {60.0f, 55.0f};
                       p.arm = {135.0f, 120.0f};
                       p.elbow = {25.0f, 30.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"Zipline", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {0.0f, 40.0f};
                       p.torso = -4.0f;
                       p.head = 8.0f;
                       p.thigh = {45.0f + 4.0f * static_cast<float>(k), 55.0f};
                       p.knee = {55.0f, 60.0f - 6.0f * static_cast<float>(k)};
                       // 180 would be straight overhead, so both arms reach up; the slightly
                       // negative far elbow tips that forearm backwards.
                       p.arm = {172.0f, 165.0f};
                       p.elbow = {-4.0f, 0.0f};
                       p.scarfLift = 0.95f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
    art.push_back({"Skateline", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.torso = 14.0f;
                       // The head angle is relative to the torso, so -12 nearly cancels the lean
                       // of 14 and the face stays level.
                       p.head = -12.0f;
                       p.thigh = {-28.0f, 40.0f};
                       p.knee = {36.0f, 55.0f};
                       p.arm = {-65.0f - 5.0f * static_cast<float>(k), 70.0f + 5.0f * static_cast<float>(k)};
                       p.elbow = {10.0f, 15.0f};
                       p.scarfLift = 0.95f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
}

}  // namespace velmar::hero_art
