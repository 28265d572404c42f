// Crouching, moving and still, and sliding.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends the low poses. They keep the default grounding, which shifts the figure until its lowest
// point meets the ground line, so the bent knees need no matching hip height.
void AddCrouchStates(std::vector<StateArt>& art) {
    art.push_back({"Crouch", 4, 10.0f, true, [](int k, int n) {
                       Pose p;
                       const float q = Phase(k, n);
                       p.torso = 38.0f;
                       p.head = -30.0f;
                       // Each arm swings against the leg on its own side: at sin(q) = 1 the far
                       // thigh is at 74 and the far arm at 5, the near ones at 46 and 35.
                       p.thigh = {60.0f + 14.0f * std::sin(q), 60.0f - 14.0f * std::sin(q)};
                       p.knee = {110.0f, 110.0f};
                       p.arm = {20.0f - 15.0f * std::sin(q), 20.0f + 15.0f * std::sin(q)};
                       p.elbow = {40.0f, 40.0f};
                       p.scarfLift = 0.6f;
                       p.scarfPhase = q;
                       return p;
                   }});
    art.push_back({"CrouchIdle", 2, 3.0f, true, [](int k, int) {
                       Pose p;
                       // One degree of lean is the whole idle movement: 30, then 31.
                       p.torso = 30.0f + static_cast<float>(k);
                       p.head = -24.0f;
                       p.thigh = {68.0f, 74.0f};
                       p.knee = {120.0f, 124.0f};
                       p.arm = {10.0f, 30.0f};
                       p.elbow = {40.0f, 50.0f};
                       p.scarfLift = 0.1f;
                       return p;
                   }});
    // Feet first along the ground: leaning back on the far hand, the near leg straight out in front, the far
    // knee up.
    art.push_back({"Slide", 2, 8.0f, true, [](int k, int) {
                       Pose p;
                       const float f = static_cast<float>(k);
                       p.hip = {-10.0f, 36.0f};
                       p.torso = -42.0f;
                       p.head = 36.0f + 2.0f * f;
                       p.thigh = {118.0f, 80.0f + 2.0f * f};
                       // The knee bend comes off the thigh angle: the far shin ends at 118 - 118 =
                       // 0, straight down, and the near one at 80 - 2 = 78, almost level.
                       p.knee = {118.0f, 2.0f};
                       p.arm = {-14.0f, 100.0f - 6.0f * f};
                       p.elbow = {4.0f, 30.0f};
                       p.scarfLift = 0.95f;
                       p.scarfPhase = f * 2.5f;
                       return p;
                   }});
}

}  // namespace velmar::hero_art
