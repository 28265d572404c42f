// States the game flow starts directly: the death and the knife throw.
#include "platform/render/hero_figure.hpp"

namespace velmar::hero_art {

void AddFlowStates(std::vector<StateArt>& art) {
    art.push_back({"Death", 4, 8.0f, false, [](int k, int) {
                       Pose p;
                       const float t = static_cast<float>(k) / 3.0f;
                       // Rests on the ground line to the end: placed by hand, the lying frames hung their
                       // scarf below their cell.
                       p.hip = {12.0f * t, Lerp(42.0f, 8.0f, t)};
                       p.torso = Lerp(-20.0f, -88.0f, t);
                       p.head = Lerp(15.0f, 0.0f, t);
                       p.thigh = {Lerp(20.0f, 92.0f, t), Lerp(35.0f, 80.0f, t)};
                       p.knee = {Lerp(20.0f, 12.0f, t), Lerp(40.0f, 25.0f, t)};
                       p.arm = {Lerp(150.0f, 200.0f, t), Lerp(120.0f, 170.0f, t)};
                       p.elbow = {20.0f, 20.0f};
                       p.scarfLift = Lerp(0.5f, 0.9f, t);
                       p.eyesClosed = k >= 2;
                       return p;
                   }});
    art.push_back({"Throw", 3, 12.0f, false, [](int k, int) {
                       Pose p;
                       p.torso = k == 0 ? -8.0f : (k == 1 ? 6.0f : 16.0f);
                       p.thigh = {-18.0f, 24.0f};
                       p.knee = {12.0f, 16.0f};
                       const float front[] = {-120.0f, 165.0f, 75.0f};
                       const float frontElbow[] = {-50.0f, -20.0f, 0.0f};
                       p.arm = {k == 0 ? 40.0f : -30.0f, front[k]};
                       p.elbow = {30.0f, frontElbow[k]};
                       p.scarfLift = 0.4f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
}

}  // namespace velmar::hero_art
