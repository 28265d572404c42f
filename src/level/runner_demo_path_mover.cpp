/*
 * Moves the object along straight segments between nodes, each node's duration being the time to
 * travel from it to the next. State is the current node and the time it started; the position is
 * worked out from these on every fixed step, as an offset from the local position taken on
 * enabling. ResetStart picks the node and time that match m_StartFactor.
 */
#include "level/runner_demo_path_mover.hpp"

#include <algorithm>

#include "level/mover_pose.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void RunnerDemoPathMover::Node::Reflect(FieldVisitor& v) {
    v.Field("m_Position", m_Position);
    v.Field("m_Duration", m_Duration);
}

double RunnerDemoPathMover::Now() const { return GetEngine().GetClock().GetFixedTime(); }

void RunnerDemoPathMover::OnEnable() {
    m_StartPosition = GetSceneObject().GetLocalPosition();
    m_LevelStartListener = LevelStartEvent::Shared().AddListener(*this, [this] { ResetStart(); });
    ResetStart();
}

void RunnerDemoPathMover::OnDisable() {
    LevelStartEvent::Shared().RemoveListener(m_LevelStartListener);
    m_LevelStartListener = 0;
}

void RunnerDemoPathMover::ResetStart() {
    if (m_Nodes.empty()) return;
    float total = 0.0f;
    for (const Node& n : m_Nodes) total += n.m_Duration;
    // Walks the durations to find the start. With durations 2, 3 and 5 and a factor of 0.4, s is
    // 4; node 0 takes 2 of it, and the remaining 2 is less than 3, so node 1 starts.
    float s = total * Clamp01(m_StartFactor);
    for (int i = 0; i < static_cast<int>(m_Nodes.size()); ++i) {
        const float duration = m_Nodes[static_cast<size_t>(i)].m_Duration;
        if (s < duration) {
            StartNode(i);
            // Backdates the start, so that the first step finds the object already s seconds along
            // the segment.
            m_NodeStartTime -= s;
            return;
        }
        m_CurrentNode = i;
        s -= duration;
    }
}

void RunnerDemoPathMover::StartNode(int a_Node) {
    m_CurrentNode = a_Node;
    m_NodeStartTime = Now();
}

const RunnerDemoPathMover::Node& RunnerDemoPathMover::GetNextNode() const {
    const size_t next = static_cast<size_t>(m_CurrentNode) + 1;
    // After the last node comes node 0, which closes the path into a loop.
    return m_Nodes[next < m_Nodes.size() ? next : 0];
}

void RunnerDemoPathMover::OnFixedStep() {
    const int count = static_cast<int>(m_Nodes.size());
    if (count < 2) return;
    m_CurrentNode = std::clamp(m_CurrentNode, 0, count - 1);
    SceneObject& object = GetSceneObject();
    const double now = Now();
    // The small tolerance keeps a rounding error in the time difference from delaying the change
    // by a whole step.
    if (now - m_NodeStartTime >= m_Nodes[static_cast<size_t>(m_CurrentNode)].m_Duration - kNodeTimeEpsilon) {
        int next = m_CurrentNode + 1;
        // With m_ResetAfterLastNode the last node is only an end point: of 4 nodes, 0, 1 and 2 are
        // started, and on reaching node 3 the object jumps to node 0.
        if (next >= count || (next == count - 1 && m_ResetAfterLastNode)) next = 0;
        if (m_rotate) {
            target = Quat::Euler(0.0f, 180.0f, 0.0f);
            const float degrees = m_CurrentNode == 0 && next == 1 ? -180.0f : 180.0f;
            const Quat turn = Quat::AngleAxis(degrees, Vec3::Up());
            RotateMoverAboutOwnAxis(object, Vec3::Up(), degrees);
            // Keeps the sum of the turns made here, so that the path's direction can be worked out
            // without them.
            m_Turns = (m_Turns * turn).Normalized();
        }
        // Starts the node at the current time, so f is 0 below and the object stands exactly on
        // the node in this step.
        StartNode(next);
    }
    const Node& node = m_Nodes[static_cast<size_t>(m_CurrentNode)];
    const float f =
        Clamp01(static_cast<float>(now - m_NodeStartTime) / std::max(node.m_Duration, kMinNodeDuration));
    Vec3 offset = node.m_Position + (GetNextNode().m_Position - node.m_Position) * f;
    // Multiplying by the conjugate takes the half turns back out of the object's rotation;
    // otherwise each one would swing the path round too.
    if (m_UseRotationForMovement) offset = (object.GetLocalRotation() * m_Turns.Conjugate()) * offset;
    SetMoverLocalPosition(object, m_StartPosition + offset);
}

void RunnerDemoPathMover::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Nodes", m_Nodes);
    v.Field("m_StartFactor", m_StartFactor);
    v.Field("m_ResetAfterLastNode", m_ResetAfterLastNode);
    v.Field("m_UseRotationForMovement", m_UseRotationForMovement);
    v.Field("m_rotate", m_rotate);
}

VELMAR_REGISTER_COMPONENT(RunnerDemoPathMover);

}  // namespace velmar
