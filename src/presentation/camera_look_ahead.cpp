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
    v.Field("m_MaxLookAheadShare", m_MaxLookAheadShare);
    v.Field("m_TurnSpeed", m_TurnSpeed);
    v.Field("m_TurnTime", m_TurnTime);
    v.Field("m_AirTurnTime", m_AirTurnTime);
    v.Field("m_LookAheadBuildTime", m_LookAheadBuildTime);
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

float CameraLookAhead::LeadSide(float vx, float dt, bool grounded, bool snap) {
    if (snap) {
        // Standing, he looks the way he faces; moving, the way he goes.
        const SceneObject* anchor = m_Player->GetChild(0);
        const float facing = anchor && anchor->GetLocalScale().x < 0.0f ? -1.0f : 1.0f;
        m_Side = std::fabs(vx) < m_TurnSpeed ? facing : (vx < 0.0f ? -1.0f : 1.0f);
        m_TurningFor = 0.0f;
        return m_Side;
    }
    // The way he goes: moving, the way he moves; on a wall in the air (running or climbing up it, sliding
    // down it) toward the wall, since he goes over it or off it, so once he has been on it a while the camera
    // looks past it.
    float going = vx > m_TurnSpeed ? 1.0f : vx < -m_TurnSpeed ? -1.0f : 0.0f;
    if (ControlledCapsuleCollider* wall = m_Collider.Get();
        wall && !grounded && std::fabs(vx) < m_TurnSpeed && wall->GetSideCastInfo().m_HasHitSide &&
        wall->IsPartiallyTouchingWall()) {
        const float normalX = wall->GetSideCastInfo().GetSideNormal().x;
        if (std::fabs(normalX) > 0.5f) going = normalX < 0.0f ? 1.0f : -1.0f;
    }
    m_TurningFor = going * m_Side < 0.0f ? m_TurningFor + dt : 0.0f;
    if (m_TurningFor >= (grounded ? m_TurnTime : m_AirTurnTime)) {
        m_Side = -m_Side;
        m_TurningFor = 0.0f;
    }
    return m_Side;
}

void CameraLookAhead::Place(bool snap) {
    if (!m_Player) return;
    const View view = ViewFor(FindViewAspect(GetEngine()));
    const Vec3 hero = DrawnHero();
    snap = snap || !m_Placed || Distance(hero, m_LastHero) > m_SnapDistance;
    const float dt = snap ? 0.0f : static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    const ControlledCapsuleCollider* collider = m_Collider.Get();
    const bool grounded = !collider || collider->IsGrounded();

    // Ahead on the side he runs to, by a share of the picture's half width that grows beyond running speed.
    const float vx = collider ? collider->GetVelocity().x : 0.0f;
    const float side = LeadSide(vx, dt, grounded, snap);
    const float speedOnSide = std::max(vx * side, 0.0f);
    const float share = std::clamp(m_LookAheadShare * speedOnSide / std::max(m_LookAheadSpeed, 1e-3f),
                                   m_LookAheadShare, std::max(m_MaxLookAheadShare, m_LookAheadShare));
    const float wantLead = side * share * view.halfWidth;
    if (snap) {
        m_Lead = wantLead;
    } else {
        // Running the way it looks, it builds up quickly; otherwise (slowing down, standing) it eases.
        const bool building = vx * side > m_TurnSpeed && (wantLead - m_Lead) * side > 0.0f;
        m_Lead += (wantLead - m_Lead) * Approach(dt, building ? m_LookAheadBuildTime : m_LookAheadTime);
    }

    // Level with the ground he stands on; a jump leaves the camera there, so the landing stays in view, and
    // a drop below it is followed down.
    if (snap || grounded) m_GroundY = hero.y;
    const float groundY = hero.y < m_GroundY - m_FallMargin ? hero.y + m_FallMargin : m_GroundY;
    const float wantY = groundY + m_Height;
    if (snap) {
        m_X = hero.x + m_Lead;
        m_Y = wantY;
    } else {
        // The follow trails a steady run by his speed times its time constant: aim that much further on.
        const float wantX = hero.x + m_Lead + vx * m_FollowTime;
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
