#pragma once
// Moves its object along a path of nodes, each an offset from the start position and the seconds to travel
// on to the next node; after the last node it travels back to the first, or jumps there. It returns to a
// defined place on the path whenever a course of the in-scene level switcher starts. Offsets and the start
// position are in the parent's frame, so the path stays in the play plane after a world turn and after a
// checkpoint restores the turn angle.
#include <vector>

#include "level/level_start_event.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace velmar {

class RunnerDemoPathMover : public Component {
public:
    struct Node {
        // Offset from the start position.
        Vec3 m_Position;
        // Seconds to travel from this node to the next.
        float m_Duration = 0.0f;

        void Reflect(FieldVisitor& v);
    };

    // Subscribed to the course-start event while enabled.
    void ResetStart();
    // Makes a_Node (a valid index) current, starting now.
    void StartNode(int a_Node);
    // The node after the current one; the first after the last.
    const Node& GetNextNode() const;
    int GetCurrentNode() const { return m_CurrentNode; }
    Vec3 GetStartPosition() const { return m_StartPosition; }

    StepPhase GetStepPhase() const override { return StepPhase::Movers; }
    void OnEnable() override;
    void OnDisable() override;
    void OnFixedStep() override;
    void Reflect(FieldVisitor& v) override;

    // Level data.
    // At least 2 nodes for any motion.
    std::vector<Node> m_Nodes;
    // Where on the path (a fraction of the total duration, clamped to [0, 1]) a reset places the object.
    float m_StartFactor = 0.0f;
    // After arriving at the last node, jump back to the first instead of travelling there.
    bool m_ResetAfterLastNode = false;
    // Offsets are turned by the object's rotation (without the half turns of m_rotate).
    bool m_UseRotationForMovement = false;
    // Half a turn about the object's own y axis at every node change (it faces where it goes).
    bool m_rotate = false;
    // The half-turn rotation, stored at node changes.
    Quat target;

private:
    double Now() const;

    // Run-time state.
    double m_NodeStartTime = 0.0;
    int m_CurrentNode = 0;
    Vec3 m_StartPosition;
    // The half turns made so far: the offsets turn with the object's rotation without them, or the path would
    // mirror at the first node change.
    Quat m_Turns;
    LevelStartEvent::ListenerId m_LevelStartListener = 0;
};

// Node times compare with this slack: the clock is step index x step length.
inline constexpr double kNodeTimeEpsilon = 1e-6;
// A node lasts at least this long in the travel fraction, so a node of duration 0 is passed in one step.
inline constexpr float kMinNodeDuration = 0.0001f;

}  // namespace velmar
