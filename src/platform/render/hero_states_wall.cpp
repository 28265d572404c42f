// On walls and ledges: running along a wall, hanging from a ledge, sliding down a wall.
#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends the poses held against a wall or ledge, with grounding off so the feet are not moved to
// the ground line. WallRun reworks a running stride; the others are posed by hand, and the frame
// index shifts a limb or two by a few degrees.
void AddWallStates(std::vector<StateArt>& art) {
    art.push_back({"WallRun", 4, 14.0f, true, [](int k, int n) {
                       Pose p = RunPose(Phase(k, n), 34.0f, 4.0f);
                       // Iterates by reference so the stored angles change. Adding 35 to both
                       // thighs lifts the legs forward and keeps the stride between them.
                       for (float& t : p.thigh) t += 35.0f;
                       p.grounded = false;
                       return p;
                   }});
    art.push_back({"LedgeHang", 2, 3.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-3.0f, 40.0f};
                       p.torso = 6.0f;
                       p.head = -8.0f;
                       // The legs sway towards each other: 8 and 18, then 11 and 15.
                       p.thigh = {8.0f + 3.0f * static_cast<float>(k), 18.0f - 3.0f * static_cast<float>(k)};
                       p.knee = {20.0f, 28.0f};
                       p.arm = {160.0f, 168.0f};
                       p.elbow = {-4.0f, -6.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"LedgeHangSideReach", 2, 4.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-3.0f, 40.0f};
                       p.torso = 2.0f;
                       p.head = -15.0f;
                       p.thigh = {-10.0f, 25.0f + 6.0f * static_cast<float>(k)};
                       p.knee = {25.0f, 30.0f};
                       // The near arm and the hip have the same values as in LedgeHang, so the
                       // holding hand stays about where it was; the far arm reaches back, from -70
                       // to -80.
                       p.arm = {-70.0f - 10.0f * static_cast<float>(k), 168.0f};
                       p.elbow = {0.0f, -6.0f};
                       p.scarfLift = 0.1f;
                       return p;
                   }});
    art.push_back({"WallSlide", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-2.0f, 42.0f};
                       p.torso = -6.0f;
                       p.head = 6.0f;
                       p.thigh = {8.0f, 62.0f};
                       // The near shin ends at 62 - 78 = -16, so the knee points forward with the
                       // foot drawn back below it.
                       p.knee = {12.0f, 78.0f};
                       p.arm = {150.0f + 4.0f * static_cast<float>(k), 96.0f};
                       p.elbow = {10.0f, -8.0f};
                       p.scarfLift = 0.05f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
}

}  // namespace velmar::hero_art
