#pragma once
// The level camera's framing, on top of the tracker that trails the hero: the camera looks ahead in the
// direction he runs, keeps the ground he stands on (and so where he will land) in view during a jump,
// follows him down when he drops below it, and never lets him leave the middle of the picture, in any window
// shape. It sits on the camera, a child of the tracker's rig: the tracker keeps turning the rig's heading,
// this places the camera in the rig's frame every frame, after the frame's updates.
#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class Camera;
class CharacterControllerBase;
class ControlledCapsuleCollider;
class SceneObject;

class CameraLookAhead : public Component {
public:
    void Reflect(FieldVisitor& v) override;
    void OnLink() override;
    void OnCreate() override;
    void OnLateFrame() override;

    Ref<SceneObject> m_Player;
    // Distance from the play plane; narrower windows pull back to keep m_MinHalfWidth in view.
    float m_Distance = 30.0f;
    float m_MinHalfWidth = 12.0f;  // world units either side of the picture's middle, at the play plane
    // Height of the picture's middle above the hero's middle when he stands.
    float m_Height = 3.0f;
    // Share of the half width the camera looks ahead of the hero on the side he runs to, also while he
    // stands or hangs there; faster than m_LookAheadSpeed (units/s) the lead grows with his speed, up to
    // m_MaxLookAheadShare.
    float m_LookAheadShare = 0.3f;
    float m_LookAheadSpeed = 18.0f;
    float m_MaxLookAheadShare = 0.45f;
    // The lead comes round to the other side only once he has moved that way faster than m_TurnSpeed
    // (units/s) for m_TurnTime (seconds of play), or m_AirTurnTime in the air, so a quick tap back or a hop
    // off a wall does not swing the picture.
    float m_TurnSpeed = 2.0f;
    float m_TurnTime = 0.25f;
    float m_AirTurnTime = 0.4f;
    // Time constants (seconds of play) of the look-ahead: as it grows or comes round while he runs the way it
    // looks, otherwise; and of the horizontal and the vertical follow. The horizontal follow is fed his
    // speed, so at a steady run it does not trail him.
    float m_LookAheadBuildTime = 0.2f;
    float m_LookAheadTime = 0.5f;
    float m_FollowTime = 0.12f;
    float m_VerticalTime = 0.3f;
    // The hero's middle stays within this share of the half width and half height from the picture's middle.
    float m_SafeShareX = 0.55f;
    float m_SafeShareY = 0.5f;
    // Below the ground he last stood on by more than this, the camera follows the hero down.
    float m_FallMargin = 1.5f;
    // A move of the hero longer than this between two frames (a respawn) is cut to, not followed.
    float m_SnapDistance = 8.0f;

    // The framing's geometry for a window of this aspect (width over height): distance and half extents of
    // the picture at the play plane.
    struct View {
        float distance, halfWidth, halfHeight;
    };
    View ViewFor(float aspect) const;

private:
    // The hero's middle as drawn this frame (moved on from the last step along his velocity, as his sprite
    // is), in the rig's frame.
    Vec3 DrawnHero() const;
    // The side the camera looks to after this frame (+1 right, -1 left), from how long he has gone the other
    // way (moving, or on a wall in the air facing it).
    float LeadSide(float vx, float dt, bool grounded, bool snap);
    void Place(bool snap);

    Ref<ControlledCapsuleCollider> m_Collider;
    Ref<CharacterControllerBase> m_Controller;
    Ref<Camera> m_Camera;

    // Run-time state, in the rig's frame.
    bool m_Placed = false;
    Vec3 m_LastHero;
    float m_Lead = 0.0f;           // current look-ahead, world units
    float m_Side = 1.0f;           // the side it looks to
    float m_TurningFor = 0.0f;     // seconds he has moved against m_Side
    float m_GroundY = 0.0f;        // the hero's middle when he last stood
    float m_X = 0.0f, m_Y = 0.0f;  // the picture's middle
};

}  // namespace velmar
