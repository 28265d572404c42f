/*
 * Stores a path as keyframes and turns a time within the current segment into a capsule pose. The
 * caller tests or applies that pose through CanApplyMotion and ApplyMotion, then calls
 * IncrementCurrentNode to start the next segment, with a_Time counted from zero again. Nodes do
 * the actual work on the capsule, changing only those of position, up direction and length that
 * differ from it.
 */
#include "collision/capsule_movement_path.hpp"

#include "platform/log.hpp"

namespace velmar {

void CapsuleMovementPathNode::CopyFromTransform(const CapsuleTransform& a_Transform) {
    m_Position = a_Transform.GetPosition();
    m_UpDirection = a_Transform.GetUpDirection();
    m_Length = a_Transform.GetLength();
}

void CapsuleMovementPathNode::CopyFromPathNode(const CapsuleMovementPathNode& a_PathNode) {
    m_Position = a_PathNode.m_Position;
    m_UpDirection = a_PathNode.m_UpDirection;
    m_Duration = a_PathNode.m_Duration;
    m_RotateMethod = a_PathNode.m_RotateMethod;
    m_Length = a_PathNode.m_Length;
    m_ResizeMethod = a_PathNode.m_ResizeMethod;
}

// A factor of 0.25 between lengths 2 and 1 gives 1.75. The blended up direction is normalised
// because a straight blend of two unit vectors is shorter than 1: halfway between perpendicular
// ones it is about 0.71.
void CapsuleMovementPathNode::InterpolationBetweenTwoNodes(const CapsuleMovementPathNode& a_PathNode1,
                                                           const CapsuleMovementPathNode& a_PathNode2,
                                                           float a_Factor) {
    const float f = Clamp01(a_Factor);
    m_Position = a_PathNode1.m_Position + (a_PathNode2.m_Position - a_PathNode1.m_Position) * f;
    m_UpDirection = (a_PathNode1.m_UpDirection + (a_PathNode2.m_UpDirection - a_PathNode1.m_UpDirection) * f)
                        .Normalized();
    m_Length = a_PathNode1.m_Length + (a_PathNode2.m_Length - a_PathNode1.m_Length) * f;
}

// Move, turn and resize are each tested from the capsule's present pose, since a_Transform stays
// unchanged. A part that already matches is not tested, so it cannot refuse the movement.
bool CapsuleMovementPathNode::CanApplyEntireMovement(const CapsuleTransform& a_Transform) const {
    if (Differ(m_Position, a_Transform.GetPosition()) &&
        !a_Transform.CanMove(m_Position - a_Transform.GetPosition(), true)) {
        return false;
    }
    if (Differ(m_UpDirection, a_Transform.GetUpDirection()) &&
        !a_Transform.CanRotate(m_UpDirection, m_RotateMethod)) {
        return false;
    }
    if (m_Length != a_Transform.GetLength() && !a_Transform.CanBeResized(m_Length, m_ResizeMethod))
        return false;
    return true;
}

// The order matters: the middle is placed first, and the turn and the resize then work from there
// about their own pivots.
void CapsuleMovementPathNode::ApplyEntireMovement(CapsuleTransform& a_Transform) const {
    if (Differ(m_Position, a_Transform.GetPosition())) a_Transform.SetPosition(m_Position);
    if (Differ(m_UpDirection, a_Transform.GetUpDirection()))
        a_Transform.Rotate(m_UpDirection, m_RotateMethod);
    if (m_Length != a_Transform.GetLength())
        a_Transform.SetLength(m_Length, m_ResizeMethod, CapsuleResizeMethod::None);
}

CapsuleMovementPathNode& CapsuleMovementPath::CreateFirstNode(const CapsuleTransform& a_Transform) {
    CapsuleMovementPathNode node;
    node.CopyFromTransform(a_Transform);
    m_PathNodes.push_back(node);
    // Index 0 is the new node only if the path was empty, so this must come before any other node
    // is added, or after Clear.
    m_CurrentIndex = 0;
    m_HasCurrent = true;
    return m_PathNodes.back();
}

// Leaves the current node alone: a path filled only through here has none and counts as done.
void CapsuleMovementPath::AddNode(const CapsuleMovementPathNode& a_Node) { m_PathNodes.push_back(a_Node); }

CapsuleMovementPathNode& CapsuleMovementPath::DuplicateAndAddLastNode() {
    if (m_PathNodes.empty()) {
        Log::Info("Path is empty!");
        // Reset on each call, so edits made to an earlier scratch node do not carry over.
        m_Scratch = CapsuleMovementPathNode();
        return m_Scratch;
    }
    CapsuleMovementPathNode node;
    node.CopyFromPathNode(m_PathNodes.back());
    m_PathNodes.push_back(node);
    return m_PathNodes.back();
}

void CapsuleMovementPath::Clear() {
    m_PathNodes.clear();
    m_CurrentIndex = 0;
    m_HasCurrent = false;
}

void CapsuleMovementPath::IncrementCurrentNode() {
    ++m_CurrentIndex;
    // Stepping past the last node ends the path: with three nodes, going from index 2 to 3 makes
    // IsDone true.
    m_HasCurrent = m_CurrentIndex >= 0 && m_CurrentIndex < static_cast<int>(m_PathNodes.size());
}

const CapsuleMovementPathNode* CapsuleMovementPath::GetCurrentNode() const {
    return m_HasCurrent ? &m_PathNodes[static_cast<size_t>(m_CurrentIndex)] : nullptr;
}

float CapsuleMovementPath::GetTotalTime() const {
    float total = 0.0f;
    for (const CapsuleMovementPathNode& node : m_PathNodes) total += node.m_Duration;
    return total;
}

void CapsuleMovementPath::Move(Vec3 a_Difference) {
    for (CapsuleMovementPathNode& node : m_PathNodes) node.m_Position += a_Difference;
}

// Positions turn about the pivot, directions only turn. With pivot (1, 0), a quarter turn
// anticlockwise takes a node at (3, 0) to (1, 2).
void CapsuleMovementPath::Rotate(Quat a_Rotation, Vec3 a_Pivot) {
    for (CapsuleMovementPathNode& node : m_PathNodes) {
        node.m_Position = a_Pivot + a_Rotation * (node.m_Position - a_Pivot);
        node.m_UpDirection = a_Rotation * node.m_UpDirection;
    }
}

const CapsuleMovementPathNode* CapsuleMovementPath::NodeForMotion(float a_Time,
                                                                  CapsuleMovementPathNode& scratch) const {
    const CapsuleMovementPathNode* current = GetCurrentNode();
    if (!current) return nullptr;
    // The first node has no predecessor to blend from, and a zero duration would divide by zero;
    // both use the keyframe itself, with its own rotate and resize methods.
    if (m_CurrentIndex != 0 && current->m_Duration != 0.0f) {
        // Between keyframes the capsule is placed by its middle and turned and resized about it.
        scratch = CapsuleMovementPathNode();
        // With a duration of 0.5, a time of 0.2 gives a factor of 0.4. Times beyond the duration
        // clamp to the keyframe's pose.
        scratch.InterpolationBetweenTwoNodes(m_PathNodes[static_cast<size_t>(m_CurrentIndex - 1)], *current,
                                             a_Time / current->m_Duration);
        return &scratch;
    }
    return current;
}

void CapsuleMovementPath::ApplyMotion(CapsuleTransform& a_Transform, float a_Time) const {
    CapsuleMovementPathNode scratch;
    if (const CapsuleMovementPathNode* node = NodeForMotion(a_Time, scratch))
        node->ApplyEntireMovement(a_Transform);
}

bool CapsuleMovementPath::CanApplyMotion(const CapsuleTransform& a_Transform, float a_Time) const {
    // Also guarantees that NodeForMotion below returns a node, as its result is used without a
    // check.
    if (!GetCurrentNode()) return false;
    if (m_CurrentIndex == 0) return true;
    CapsuleMovementPathNode scratch;
    return NodeForMotion(a_Time, scratch)->CanApplyEntireMovement(a_Transform);
}

// Ignores the current index, so it works on a finished path too.
void CapsuleMovementPath::ApplyFinalNode(CapsuleTransform& a_Transform) const {
    if (!m_PathNodes.empty()) m_PathNodes.back().ApplyEntireMovement(a_Transform);
}

bool CapsuleMovementPath::IsPossible(const CapsuleTransform& a_Transform) const {
    CapsuleTransform copy = a_Transform.CreateCopy();
    // Every node is applied in turn, not just the last, because a turn or resize about a pivot
    // depends on the pose before it. An empty path tests the capsule where it stands.
    for (const CapsuleMovementPathNode& node : m_PathNodes) node.ApplyEntireMovement(copy);
    return copy.CanExistHere();
}

}  // namespace velmar
