#pragma once
// A scripted sequence of capsule poses (climbing over an edge, jumping onto one): keyframes with the time to
// reach each and the pivots used to turn or resize into it. Built and tested on a detached capsule copy,
// then played on the live capsule step by step; it can be shifted and turned as a whole to follow a
// moving platform.
#include <deque>

#include "collision/capsule_transform.hpp"
#include "platform/math.hpp"

namespace velmar {

class CapsuleMovementPathNode {
public:
    void CopyFromTransform(const CapsuleTransform& a_Transform);
    void CopyFromPathNode(const CapsuleMovementPathNode& a_PathNode);
    // This node's pose becomes the blend of the two at a_Factor (clamped to [0, 1]); its own duration and
    // methods stay.
    void InterpolationBetweenTwoNodes(const CapsuleMovementPathNode& a_PathNode1,
                                      const CapsuleMovementPathNode& a_PathNode2, float a_Factor);
    bool CanApplyEntireMovement(const CapsuleTransform& a_Transform) const;
    void ApplyEntireMovement(CapsuleTransform& a_Transform) const;

    float m_Duration = 0.0f;  // seconds from the previous node; 0: reached at once
    Vec3 m_Position;          // the capsule's middle
    Vec3 m_UpDirection;
    float m_Length = 0.0f;
    CapsuleResizeMethod m_ResizeMethod = CapsuleResizeMethod::FromCenter;
    RotateMethod m_RotateMethod = RotateMethod::FromCenter;
};

class CapsuleMovementPath {
public:
    // Appends a node copied from the capsule (duration 0, both methods FromCenter) and makes it current.
    CapsuleMovementPathNode& CreateFirstNode(const CapsuleTransform& a_Transform);
    void AddNode(const CapsuleMovementPathNode& a_Node);
    // Appends a copy of the last node and returns it for editing. On an empty path: the information line
    // "Path is empty!" and a scratch node that belongs to no path.
    CapsuleMovementPathNode& DuplicateAndAddLastNode();
    void Clear();
    void IncrementCurrentNode();
    bool IsDone() const { return !m_HasCurrent; }
    float GetTotalTime() const;
    void Move(Vec3 a_Difference);
    void Rotate(Quat a_Rotation, Vec3 a_Pivot);
    // Places the capsule a_Time seconds after the previous node was reached.
    void ApplyMotion(CapsuleTransform& a_Transform, float a_Time) const;
    bool CanApplyMotion(const CapsuleTransform& a_Transform, float a_Time) const;
    void ApplyFinalNode(CapsuleTransform& a_Transform) const;
    // Plays the whole path on a copy; only the end pose is tested.
    bool IsPossible(const CapsuleTransform& a_Transform) const;

    const std::deque<CapsuleMovementPathNode>& GetNodes() const { return m_PathNodes; }
    // The node being moved towards, or null when the path is done.
    const CapsuleMovementPathNode* GetCurrentNode() const;
    int GetCurrentIndex() const { return m_CurrentIndex; }

private:
    // The node ApplyMotion would apply, filled into `scratch` when it is a blend.
    const CapsuleMovementPathNode* NodeForMotion(float a_Time, CapsuleMovementPathNode& scratch) const;

    // A deque, so the node DuplicateAndAddLastNode hands out stays valid while more are added.
    std::deque<CapsuleMovementPathNode> m_PathNodes;
    int m_CurrentIndex = 0;
    bool m_HasCurrent = false;
    CapsuleMovementPathNode m_Scratch;
};

}  // namespace velmar
