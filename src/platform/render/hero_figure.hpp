#pragma once
// The hero's procedural figure: a pose of limb angles, drawn as an outlined cartoon into one cell of the
// sprite sheet. Each sprite state is a pose per frame; the states are grouped by what the hero is doing,
// one file per group (hero_states_*.cpp), and HeroArt lists the groups in sheet order.
#include <array>
#include <functional>
#include <vector>

#include "platform/math.hpp"

namespace velmar {

class RasterCanvas;

namespace hero_art {

inline constexpr float kPi = 3.14159265358979f;

// Limb angles in degrees from hanging straight down; positive swings forward (towards +x, the way
// the hero faces). Index 0 is the far limb, 1 the near one.
struct Pose {
    Vec2 hip{0.0f, 36.0f};
    bool grounded = true;  // shift the figure so its lowest point rests on the ground line
    float torso = 0.0f;    // lean forward
    float head = 0.0f;     // nod forward, relative to the torso
    std::array<float, 2> thigh{0, 0};
    std::array<float, 2> knee{0, 0};  // bend: the shin swings back by this much
    std::array<float, 2> arm{0, 0};
    std::array<float, 2> elbow{0, 0};  // bend: the forearm swings forward by this much
    float scarfLift = 0.2f;            // 0 hangs, 1 streams straight back
    float scarfPhase = 0.0f;
    bool eyesClosed = false;
    float spin = 0.0f;      // turns the whole figure forward about its middle (tumbles, flat dives)
    float jetFlame = 0.0f;  // > 0: the pack is a jetpack firing a flame this long, in pose units
};

// Draws the figure with its feet at `origin` (pixels of the canvas, y down) and y up in pose units.
void DrawFigure(RasterCanvas& canvas, Vec2 origin, const Pose& pose);
// Phase of frame k of n, in radians.
float Phase(int k, int n);
// A running stride at phase `ph`: leg swing and forward lean in degrees.
Pose RunPose(float ph, float stride, float lean);

using PoseFn = std::function<Pose(int frame, int count)>;

struct StateArt {
    const char* name;
    int frames;
    float fps;
    bool loop;
    PoseFn pose;
};

// The groups of states, each appending its states in a fixed order.
void AddGroundStates(std::vector<StateArt>& art);  // standing, running, dangling over an edge
void AddAirStates(std::vector<StateArt>& art);     // jumps and falls
void AddCrouchStates(std::vector<StateArt>& art);  // crouching and sliding
void AddSprintStates(std::vector<StateArt>& art);  // sprinting and braking
void AddBoostStates(std::vector<StateArt>& art);   // dash, double jump and jetpack
void AddWallStates(std::vector<StateArt>& art);    // wall run, ledge hangs, wall slide
void AddClimbStates(std::vector<StateArt>& art);   // ladders, nets and ropes
void AddSwimStates(std::vector<StateArt>& art);
void AddFlowStates(std::vector<StateArt>& art);  // death and throw, started by the game flow

// Every state of the sheet: the groups in order (frames are laid out in this order).
std::vector<StateArt> HeroArt();

}  // namespace hero_art
}  // namespace velmar
