// Standing, running and dangling over an edge.
#include <cmath>

#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

// Appends the basic states. Run takes its whole pose from RunPose, while Idle and Dangling are
// built here from the frame's phase and keep the default grounding.
void AddGroundStates(std::vector<StateArt>& art) {
    art.push_back({"Idle", 4, 5.0f, true, [](int k, int n) {
                       Pose p;
                       const float b = std::sin(Phase(k, n));
                       p.torso = 1.0f * b;
                       p.thigh = {-4.0f, 5.0f};
                       p.knee = {4.0f, 6.0f};
                       p.arm = {-8.0f + 2 * b, 8.0f - 2 * b};
                       p.elbow = {12.0f, 14.0f};
                       p.scarfLift = 0.15f;
                       p.scarfPhase = Phase(k, n);
                       // A blink in the last of four frames: 0.2 s out of every 0.8 s at 5 fps.
                       p.eyesClosed = k == 3;
                       return p;
                   }});
    art.push_back({"Run", 6, 12.0f, true, [](int k, int n) { return RunPose(Phase(k, n), 38.0f, 12.0f); }});
    art.push_back({"Dangling", 4, 10.0f, true, [](int k, int n) {
                       Pose p;
                       p.torso = 22.0f;
                       p.head = -10.0f;
                       p.thigh = {-10.0f, 28.0f};
                       p.knee = {5.0f, 30.0f};
                       // Pose angles are in degrees, Phase in radians. The arms stay 180 apart and
                       // wheel round instead of swinging: at w = 90 they stand at 270 and 90.
                       const float w = Phase(k, n) * kRadToDeg;
                       p.arm = {w + 180.0f, w};
                       p.elbow = {10.0f, 10.0f};
                       p.scarfLift = 0.4f;
                       p.scarfPhase = Phase(k, n);
                       return p;
                   }});
}

}  // namespace velmar::hero_art
