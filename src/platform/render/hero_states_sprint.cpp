// Sprinting and braking out of a run.
#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends a sprint made by RunPose with a longer stride and more lean than the ordinary run, and a
// hand-posed brake that leans back.
void AddSprintStates(std::vector<StateArt>& art) {
    art.push_back({"Sprint", 6, 16.0f, true, [](int k, int n) {
                       Pose p = RunPose(Phase(k, n), 52.0f, 22.0f);
                       // Has to follow the RunPose call, whose result replaces the whole pose.
                       p.scarfLift = 1.0f;
                       return p;
                   }});
    art.push_back({"BrakeRun", 2, 10.0f, true, [](int k, int) {
                       Pose p;
                       p.torso = -16.0f - 2.0f * static_cast<float>(k);
                       p.head = 10.0f;
                       // The near leg is braced in front, its shin at 42 - 6 = 36, while the far
                       // shin trails at -22 - 60 = -82.
                       p.thigh = {-22.0f, 42.0f};
                       p.knee = {60.0f, 6.0f};
                       p.arm = {-45.0f, 50.0f};
                       p.elbow = {20.0f, 30.0f};
                       p.scarfLift = 0.3f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
}

}  // namespace velmar::hero_art
