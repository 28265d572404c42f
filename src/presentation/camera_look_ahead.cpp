#include "presentation/camera_look_ahead.hpp"

#include <algorithm>
#include <cmath>

#include "character/character_controller_base.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_service.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The share of the remaining way an exponential follow with time constant `tau` covers in `dt`.
float Approach(float dt, float tau) { return tau > 0.0f ? 1.0f - std::exp(-dt / tau) : 1.0f; }

}  // namespace

void CameraLookAhead::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_Player", m_Player);
    v.Field("m_Distance", m_Distance);
    v.Field("m_MinHalfWidth", m_MinHalfWidth);
    v.Field("m_Height", m_Height);
    v.Field("m_LookAheadShare", m_LookAheadShare);
    v.Field("m_LookAheadSpeed", m_LookAheadSpeed);
    v.Field("m_LookAheadTime", m_LookAheadTime);
    v.Field("m_FollowTime", m_FollowTime);
    v.Field("m_VerticalTime", m_VerticalTime);
    v.Field("m_SafeShareX", m_SafeShareX);
    v.Field("m_SafeShareY", m_SafeShareY);
    v.Field("m_FallMargin", m_FallMargin);
    v.Field("m_SnapDistance", m_SnapDistance);
}

void CameraLookAhead::OnLink() {
    m_Camera = GetSceneObject().GetComponent<Camera>();
    if (SceneObject* hero = m_Player.Get()) {
        m_Collider = hero->GetComponent<ControlledCapsuleCollider>();
        m_Controller = hero->GetComponent<CharacterControllerBase>();
    }
}

// The first picture is already framed on the hero, not swung in from the rig's origin.
void CameraLookAhead::OnCreate() { Place(/*snap=*/true); }

void CameraLookAhead::OnLateFrame() { Place(/*snap=*/false); }

CameraLookAhead::View CameraLookAhead::ViewFor(float aspect) const {
    const Camera* camera = m_Camera.Get();
    const float fov = camera ? camera->m_FieldOfView : 60.0f;
    const float slope = std::tan(fov * 0.5f * kDegToRad);
    const float distance = std::max(m_Distance, m_MinHalfWidth / std::max(slope * aspect, 1e-3f));
    return {distance, distance * slope * aspect, distance * slope};
}

Vec3 CameraLookAhead::DrawnHero() const {
    const SceneObject* hero = m_Player.Get();
    Vec3 p = hero->GetPosition();
    const ControlledCapsuleCollider* collider = m_Collider.Get();
    const CharacterControllerBase* controller = m_Controller.Get();
    if (collider && !(controller && controller->IsMovementLocked())) {
        const Clock& clock = GetEngine().GetClock();
        const double ahead =
            std::clamp(clock.GetFrameTime() - clock.GetFixedTime(), 0.0, clock.GetFixedStep());
        const Vec2 v = collider->GetVelocity();
        p += Vec3{v.x, v.y, 0.0f} * static_cast<float>(ahead);
    }
    const SceneObject* rig = GetSceneObject().GetParent();
    return rig ? rig->GetRotation().Normalized().Conjugate() * p : p;
}

void CameraLookAhead::Place(bool snap) {
    if (!m_Player) return;
    const View view = ViewFor(FindViewAspect(GetEngine()));
    const Vec3 hero = DrawnHero();
    snap = snap || !m_Placed || Distance(hero, m_LastHero) > m_SnapDistance;
    const float dt = snap ? 0.0f : static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    const ControlledCapsuleCollider* collider = m_Collider.Get();
    const bool grounded = !collider || collider->IsGrounded();

    // Ahead in the running direction, by a share of the picture's half width that grows with his speed.
    const float vx = collider ? collider->GetVelocity().x : 0.0f;
    // Faster than that (a dash), the follow trails him by more: the lead grows by that much more trail, so he
    // stays where a full run puts him.
    const float beyond = std::max(std::fabs(vx) - m_LookAheadSpeed, 0.0f) * (vx < 0.0f ? -1.0f : 1.0f);
    float wantLead =
        std::clamp(vx / std::max(m_LookAheadSpeed, 1e-3f), -1.0f, 1.0f) * m_LookAheadShare * view.halfWidth +
        beyond * m_FollowTime;
    // On a wall in the air (running or climbing up it, sliding down it) he goes over it or off it, so the
    // camera looks past it as at a full run: topping the wall he runs on with the way ahead in view.
    if (ControlledCapsuleCollider* wall = m_Collider.Get(); wall && !grounded && std::fabs(vx) < 1.0f &&
                                                            wall->GetSideCastInfo().m_HasHitSide &&
                                                            wall->IsPartiallyTouchingWall()) {
        const float normalX = wall->GetSideCastInfo().GetSideNormal().x;
        if (std::fabs(normalX) > 0.5f)
            wantLead = (normalX < 0.0f ? 1.0f : -1.0f) * m_LookAheadShare * view.halfWidth;
    } else if (collider && !grounded && std::fabs(vx) < 1.0f) {
        // Still in the air off a wall (hanging from a ledge, pulled over its edge): the lead holds.
        wantLead = m_Lead;
    }
    if (snap) {
        const SceneObject* anchor = m_Player->GetChild(0);
        const float facing = anchor && anchor->GetLocalScale().x < 0.0f ? -1.0f : 1.0f;
        m_Lead = std::fabs(vx) < 1.0f ? facing * m_LookAheadShare * view.halfWidth : wantLead;
    } else {
        m_Lead += (wantLead - m_Lead) * Approach(dt, m_LookAheadTime);
    }

    // Level with the ground he stands on; a jump leaves the camera there, so the landing stays in view, and
    // a drop below it is followed down.
    if (snap || grounded) m_GroundY = hero.y;
    const float groundY = hero.y < m_GroundY - m_FallMargin ? hero.y + m_FallMargin : m_GroundY;
    const float wantX = hero.x + m_Lead;
    const float wantY = groundY + m_Height;
    if (snap) {
        m_X = wantX;
        m_Y = wantY;
    } else {
        m_X += (wantX - m_X) * Approach(dt, m_FollowTime);
        m_Y += (wantY - m_Y) * Approach(dt, m_VerticalTime);
    }
    // Whatever the smoothing, he stays in the middle of the picture.
    const float reachX = m_SafeShareX * view.halfWidth, reachY = m_SafeShareY * view.halfHeight;
    m_X = std::clamp(m_X, hero.x - reachX, hero.x + reachX);
    m_Y = std::clamp(m_Y, hero.y - reachY, hero.y + reachY);
    m_LastHero = hero;
    m_Placed = true;

    // The play plane is what the picture is about: geometry far off it is drawn as scenery.
    if (Camera* camera = m_Camera.Get()) camera->m_FocusDistance = view.distance;
    const Vec3 local{m_X, m_Y, hero.z - view.distance};
    const SceneObject* rig = GetSceneObject().GetParent();
    GetSceneObject().SetPosition(rig ? rig->GetRotation() * local : local);
}

VELMAR_REGISTER_COMPONENT(CameraLookAhead);

}  // namespace velmar
