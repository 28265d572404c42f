/*
 * Moves a character's capsule by sweeping it through the physics world and sliding along what it
 * hits, then works out what it stands on and touches. UpdateWithVelocity drives a step: it takes
 * over the scene object's position, runs TryMove, refreshes the context and reports the ground to
 * the solver. UpdateContextInfo keeps the last context while its inputs and the colliders its
 * queries reached are unchanged, and otherwise calls RebuildContext. Plain setters such as
 * SetPosition and SetLength skip that refresh, so their callers must ask for it before reading
 * grounded, side or edge info. The physics body is a separate collider that follows the capsule's
 * length.
 */
#include "collision/controlled_capsule_collider.hpp"

#include <bit>
#include <string>

#include "collision/capsule_edge_cast_info.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

namespace {
// The layer a character on "Default" is moved to, so that its own body is outside its queries.
constexpr int kCharacterLayer = 31;
}  // namespace

ControlledCapsuleCollider::ControlledCapsuleCollider() { m_CollisionsActive = true; }

ControlledCapsuleCollider::~ControlledCapsuleCollider() = default;

// Only settings pass through the visitor here. The live capsule is not among them: OnLink gives it
// its length from m_Length and its pose from the scene object.
void ControlledCapsuleCollider::Reflect(FieldVisitor& v) {
    ControlledCollider::Reflect(v);
    v.Field("m_MinimumViableVelocity", m_MinimumViableVelocity);
    v.Field("m_CapsuleMovingColliderSolver", m_CapsuleMovingColliderSolver);
    v.Field("m_Length", m_Length);
    v.Field("m_Radius", m_Radius);
    v.Field("m_MaximumGroundedAngle", m_MaximumGroundedAngle);
    v.Field("m_MaximumWallAngle", m_MaximumWallAngle);
    v.Field("m_MaxGrabAngle", m_MaxGrabAngle);
    v.Field("m_MaxEdgeAlignAngle", m_MaxEdgeAlignAngle);
    v.Field("m_GroundedCheckDistance", m_GroundedCheckDistance);
    v.Field("m_SideCastDistance", m_SideCastDistance);
    v.Field("m_WallCastDistance", m_WallCastDistance);
    v.Field("m_EdgeCastHorizontalDistance", m_EdgeCastHorizontalDistance);
    v.Field("m_EdgeCastVerticalDistance", m_EdgeCastVerticalDistance);
    v.Field("m_EdgeAlignProbeDistance", m_EdgeAlignProbeDistance);
    v.Field("m_MovementCapsuleCastMargin", m_MovementCapsuleCastMargin);
    v.Field("m_GroundedMargin", m_GroundedMargin);
    v.Field("m_SideCastMargin", m_SideCastMargin);
    v.Field("m_WallCastMargin", m_WallCastMargin);
    v.Field("m_EdgeCastVerticalMargin", m_EdgeCastVerticalMargin);
    v.Field("m_RotateCastMargin", m_RotateCastMargin);
    v.Field("m_ResizeCastMargin", m_ResizeCastMargin);
    v.Field("m_OptionalMoveCastMargin", m_OptionalMoveCastMargin);
}

// A mask present in the data is kept as given, and the object's layer is then left alone too.
void ControlledCapsuleCollider::OnLoadedFromData(const FieldPresence& given) {
    if (!given.Has("m_LayerMask")) ApplyLayerDefaults();
}

void ControlledCapsuleCollider::ApplyLayerDefaults() {
    SceneObject& object = GetSceneObject();
    // The layer changes before the mask is built. A character on Default thus excludes layer 31
    // and still hits scenery on Default; the other way round it would miss that scenery and hit
    // its own body.
    if (object.GetLayer() == kDefaultLayer) object.SetLayer(kCharacterLayer);
    m_LayerMask = ~(Layers::Mask(object.GetLayer()) | Layers::Mask(kIgnoreRaycastLayer));
}

// The length must be set before LinkBodyCollider, which sizes the body from the capsule. The
// context is not built yet; OnCreate does that.
void ControlledCapsuleCollider::OnLink() {
    SceneObject& object = GetSceneObject();
    m_Queries.SetWorld(&GetEngine().Physics());
    m_State.Init(this);
    m_State.SetEdgeCastInfo(std::make_unique<CCEdgeCastInfo>(*this));
    m_CapsuleTransform.SetLength(m_Length, CapsuleResizeMethod::FromCenter, CapsuleResizeMethod::None);
    m_CapsuleTransform.SetCollider(this);
    m_CapsuleTransform.SetPosition(object.GetPosition());
    m_CapsuleTransform.SetUpDirection(object.GetUp());
    // An object turned out of the plane has no usable up: stand upright.
    if (m_CapsuleTransform.GetUpDirection() == Vec3::Zero()) m_CapsuleTransform.SetUpDirection(Vec3::Up());
    LinkBodyCollider();
}

void ControlledCapsuleCollider::OnCreate() {
    SceneObject& object = GetSceneObject();
    UpdateContextInfo();
    // Only reported, not corrected: with its own layer in the mask, the character's casts can hit
    // its own body.
    if ((m_LayerMask & Layers::Mask(object.GetLayer())) != 0) {
        Log::Error(
            std::string(
                "ControlledCapsuleCollider Layermask will hit the player itself! Please uncheck the ") +
            "\"" + std::string(Layers::LayerToName(object.GetLayer())) + "\"" +
            " layer in the ControlledCapsuleCollider collision LayerMask, or switch the player SceneObject "
            "layer to one not covered by that LayerMask");
    }
}

// Picks up a position that something else gave the object between steps. The context is not
// refreshed here.
void ControlledCapsuleCollider::OnFrame() { CheckForUpdatedPosition(); }

// Destroys the body whether it was made or adopted by LinkBodyCollider.
void ControlledCapsuleCollider::OnDestroy() {
    if (Collider* body = m_BodyCollider.Get()) body->Destroy();
}

void ControlledCapsuleCollider::LinkBodyCollider() {
    // A copy of a hero (or a scene file) may already carry the body: adopt it rather than add a second one.
    for (Collider* existing : GetSceneObject().GetComponents<Collider>()) {
        // Trigger capsules are passed over, since the body has to be a solid shape; the first
        // match is taken.
        if (existing->GetShape() == ColliderShape::Capsule && !existing->IsTrigger()) {
            m_BodyCollider = existing;
            // No capsule length equals -1, so the sync below does not return early and the adopted
            // collider gets this character's dimensions.
            m_BodyColliderLength = -1.0f;
            SyncBodyColliderShape();
            return;
        }
    }
    ColliderDesc desc;
    desc.shape = ColliderShape::Capsule;
    desc.radius = m_Radius;
    // The length runs between the hemisphere centres, so both end caps are added: 1.5 + 2 * 0.25
    // gives a height of 2.
    desc.height = m_CapsuleTransform.GetLength() + 2.0f * m_Radius;
    desc.direction = 1;
    desc.body = BodyType::Kinematic;
    m_BodyCollider = &AddCollider(GetSceneObject(), desc);
    m_BodyColliderLength = m_CapsuleTransform.GetLength();
}

void ControlledCapsuleCollider::SyncBodyColliderShape() {
    Collider* body = m_BodyCollider.Get();
    // Every context update comes through here, so an unchanged length returns before the collider
    // is touched.
    if (!body || m_BodyColliderLength == m_CapsuleTransform.GetLength()) return;
    m_BodyColliderLength = m_CapsuleTransform.GetLength();
    // Starts from the current description so that whatever is not set below, as on an adopted
    // collider, keeps its value.
    ColliderDesc desc = body->GetDesc();
    desc.shape = ColliderShape::Capsule;
    desc.center = Vec3::Zero();
    desc.direction = 1;
    desc.radius = m_Radius;
    desc.height = m_BodyColliderLength + 2.0f * m_Radius;
    body->SetDesc(desc);
}

Collider* ControlledCapsuleCollider::GetBodyCollider() const { return m_BodyCollider.Get(); }

void ControlledCapsuleCollider::SetPosition(Vec3 a_Position) { m_CapsuleTransform.SetPosition(a_Position); }

// Only the up direction survives: a turn about the up axis itself changes nothing in the capsule.
void ControlledCapsuleCollider::SetRotation(Quat a_Rotation) {
    m_CapsuleTransform.SetUpDirection(a_Rotation * Vec3::Up());
}

void ControlledCapsuleCollider::UpdateWithVelocity(Vec2 a_Velocity) {
    // A NaN or infinity would spread into the position. With zero instead, the rest of the step
    // still runs and the context stays current.
    if (!IsFinite(a_Velocity)) {
        Log::Error("ControlledCapsuleCollider on \"" + GetSceneObject().GetName() +
                   "\" was given a velocity that is not finite; using (0, 0)");
        a_Velocity = Vec2::Zero();
    }
    // Must come before the sweep, which would otherwise start from where the capsule was before
    // something else moved the object.
    CheckForUpdatedPosition();
    const float dt = GetEngine().GetClock().GetFixedStepF();
    m_Collisions.clear();
    m_CollisionStep = GetEngine().GetClock().GetStepCount();
    const Vec3 movement{a_Velocity.x * dt, a_Velocity.y * dt, 0.0f};
    // Starts as the full velocity and loses its part into each surface hit. Without collisions it
    // stays whole, and the collision list stays empty.
    Vec2 pure = a_Velocity;
    if (m_CollisionsActive) {
        TryMove(movement, pure);
    } else {
        m_CapsuleTransform.Move(movement);
    }
    m_PrevVelocity = m_Velocity;
    m_Velocity = pure;
    UpdateContextInfo();
    // Asked after the refresh, so the carrying point belongs to the ground at the new position,
    // not to that before the move.
    if (IsGrounded()) {
        CGroundedInfo& ground = GetGroundedInfo();
        const Vec2 n = ground.GetNormal();
        // Ground destroyed in this very step has nothing left to carry by.
        if (SceneObject* groundObject = ground.GetGroundTransform()) {
            AddColPoint(groundObject, ground.GetPoint(), Vec3{n.x, n.y, 0.0f});
        }
    }
}

// Each pass casts along the remaining displacement, advances to the nearest blocking hit and
// projects the rest onto that surface. For a move of 0.1 to the right with margin 0.5, the cast
// starts 0.5 behind and is 0.6 long; a hit at 0.55 advances 0.05 and leaves 0.05 to slide. The
// position changes as the loop runs, and o_PureVel is projected at each collision.
void ControlledCapsuleCollider::TryMove(Vec3 a_Velocity, Vec2& o_PureVel) {
    Vec3 move{a_Velocity.x, a_Velocity.y, 0.0f};
    const float margin = m_MovementCapsuleCastMargin;
    int collisions = 0;
    for (;;) {
        const float len = move.Length();
        // A move this short has no direction: nothing to sweep (and no cast to make).
        if (len <= kNormalizeEpsilon) return;
        const Vec3 dir = move / len;
        // Starting behind the capsule gives a surface it already touches a positive distance, near
        // the margin, where a cast from the spot would report a start overlap at distance 0.
        const Vec3 back = dir * margin;
        CCState::CorrectCapsuleCastAll(m_Queries, m_CapsuleTransform.GetDownCenter(false) - back,
                                       m_CapsuleTransform.GetUpCenter(false) - back, m_Radius, dir,
                                       len + margin, m_LayerMask, m_SweepHits);
        // Without a blocking hit this value stands, and the advance below becomes the full move.
        float best = len + margin;
        const CastHit* chosen = nullptr;
        // Going backwards with a strict comparison, the later of two equally distant hits wins;
        // changing either can change which normal the capsule slides along.
        for (size_t i = m_SweepHits.size(); i-- > 0;) {
            const CastHit& h = m_SweepHits[i];
            // Surfaces the move runs along or away from do not block, nor do start overlaps at
            // distance 0. With margin 0.5 the last test wants at least 0.45, so a contact up to
            // 0.05 behind the capsule still counts.
            if (Dot(move, h.normal) < 0.0f && h.distance < best && h.distance > 0.0f &&
                h.distance >= kSweepBehindFraction * margin) {
                chosen = &h;
                best = h.distance;
            }
        }
        // Negative for a contact behind the current position: a hit at 0.47 with margin 0.5 moves
        // the capsule back by 0.03, out of the surface.
        const Vec3 advance = dir * (best - margin);
        m_CapsuleTransform.Move(advance);
        if (!chosen) return;

        CapsuleCollisionOccurrance record;
        record.m_Point = chosen->point;
        record.m_Normal = chosen->normal;
        record.m_Transform = chosen->object;
        // The whole displacement of this pass, taken before it is projected. The loss computed
        // from it therefore includes the distance covered up to the surface, not just what the
        // surface took away.
        record.m_IncomingVelocity = move;
        record.m_IncomingVelocityPure = o_PureVel;
        // The normal turned by a quarter in the xy plane, which keeps the slide in that plane. Its
        // sign does not matter, because it enters the projections twice. The normal has an xy part
        // here, since it opposed a move with z = 0.
        const Vec3 tangent = Vec3{chosen->normal.y, -chosen->normal.x, 0.0f}.Normalized();
        // On a slope with normal (-0.6, 0.8) the tangent is (0.8, 0.6): 0.05 left to the right
        // becomes 0.04 along the slope, or (0.032, 0.024). In the same way a velocity of (5, 0)
        // becomes (3.2, 2.4).
        move = tangent * Dot(move - advance, tangent);
        o_PureVel = tangent.XY() * Dot(o_PureVel, tangent.XY());
        record.m_OutgoingVelocity = move;
        record.m_VelocityLoss = record.m_IncomingVelocity - move;
        record.m_OutgoingVelocityPure = o_PureVel;
        record.m_VelocityLossPure = record.m_IncomingVelocityPure - o_PureVel;
        m_Collisions.push_back(record);
        ++collisions;
        // Whatever displacement is left at either limit is dropped. The collision limit also ends
        // a move that keeps being turned from one surface to another in a corner.
        if (move.Length() <= m_MinimumViableVelocity || collisions >= kMaxSweepCollisions) return;
    }
}

void ControlledCapsuleCollider::UpdateContextInfo() {
    // Done ahead of the early return, so the body follows a new length even when the context is
    // kept.
    SyncBodyColliderShape();
    ++m_ContextRequests;
    // A rebuild from the same inputs answers the same (every part of the context is a function of them,
    // and its kept values of an update without a hit are kept the same way): skip it.
    PhysicsWorld* world = m_Queries.GetWorld();
    const ContextInputs inputs = CurrentContextInputs();
    const CEdgeCastInfo* edgeInfo = &m_State.GetEdgeCastInfo();
    // A replaced edge info forces a rebuild because it has not seen these inputs, and an unbounded
    // trace because its box cannot be checked for changes. If the last rebuild put no query to the
    // world, no collider change can matter and the inputs alone decide.
    if (m_HasContext && world && inputs == m_ContextInputs && edgeInfo == m_ContextEdgeInfo &&
        !m_ContextTrace.unbounded &&
        (!m_ContextTrace.any ||
         !world->ChangedSince(m_ContextStamp, m_ContextTrace.lo, m_ContextTrace.hi, m_ContextTrace.mask))) {
        // Valid as of now: the next check looks only at later changes (and the stamp never outlives the log).
        m_ContextStamp = world->GetChangeStamp();
        return;
    }
    ++m_ContextRebuilds;
    // The stamp before the queries: a change made while they run is seen by the next call.
    m_ContextStamp = world ? world->GetChangeStamp() : 0;
    m_Queries.BeginTrace();
    RebuildContext();
    m_ContextTrace = m_Queries.EndTrace();
    // These were read before the rebuild. Should the rebuild itself move the capsule, the next
    // call finds a difference and builds again.
    m_ContextInputs = inputs;
    m_ContextEdgeInfo = edgeInfo;
    // Without a world there is no change log to check against, so such a context is not reused.
    m_HasContext = world != nullptr;
}

// Packs 34 of the 40 slots; the rest stay zero. put has no bounds check, so more than six further
// values need a larger ContextInputs. Comparing bits lets an unchanged NaN match itself, while 0
// and -0 differ and merely cost a rebuild. A new setting that a rebuild reads has to be added
// here, or changing it would leave the old context in place.
ControlledCapsuleCollider::ContextInputs ControlledCapsuleCollider::CurrentContextInputs() const {
    ContextInputs in{};
    size_t n = 0;
    auto put = [&](float v) { in[n++] = std::bit_cast<uint32_t>(v); };
    auto putVec = [&](Vec3 v) {
        put(v.x);
        put(v.y);
        put(v.z);
    };
    putVec(m_CapsuleTransform.m_Position);
    putVec(m_CapsuleTransform.m_UpDirection);
    put(m_CapsuleTransform.m_Length);
    in[n++] = static_cast<uint32_t>(m_CapsuleTransform.m_LastResizeMethod);
    // The object's position too: the edge probes take it over when something else moved the object.
    putVec(GetSceneObject().GetPosition());
    const Quat rotation = GetSceneObject().GetRotation();  // the edge probes' right axis
    put(rotation.x);
    put(rotation.y);
    put(rotation.z);
    put(rotation.w);
    in[n++] = m_LayerMask;
    for (float v :
         {m_Length, m_Radius, m_MaximumGroundedAngle, m_MaximumWallAngle, m_MaxGrabAngle, m_MaxEdgeAlignAngle,
          m_GroundedCheckDistance, m_SideCastDistance, m_WallCastDistance, m_EdgeCastHorizontalDistance,
          m_EdgeCastVerticalDistance, m_EdgeAlignProbeDistance, m_GroundedMargin, m_SideCastMargin,
          m_WallCastMargin, m_EdgeCastVerticalMargin, m_RotateCastMargin, m_ResizeCastMargin}) {
        put(v);
    }
    return in;
}

// Queries for the context must go through m_Queries: only those enter the trace, and a collider
// change met by any other query would not lead to a rebuild.
void ControlledCapsuleCollider::RebuildContext() {
    const Vec3 up = m_CapsuleTransform.GetUpDirection();
    const float length = m_CapsuleTransform.GetLength();
    // Ground: a slightly thinner sphere from the middle down to m_GroundedCheckDistance below the bottom.
    m_Queries.SphereCastAll(m_CapsuleTransform.GetPosition(), m_Radius - m_GroundedMargin, -up,
                            length * 0.5f + m_GroundedCheckDistance + m_GroundedMargin, m_LayerMask,
                            m_GroundHits);
    m_State.m_GroundedInfo.UpdateWithCollisions(m_GroundHits);

    // Sides: the centres at standing length wherever that could be restored, so a crouch sees its full
    // height.
    const Vec3 lower = m_CapsuleTransform.GetDownCenter(true);
    const Vec3 upper = m_CapsuleTransform.GetUpCenter(true);
    const Vec3 right = m_CapsuleTransform.GetRightDirection();
    // The same trade sideways: radius 0.2 plus distance 0.1 reaches 0.3 from the axis, 0.05 beyond
    // the capsule's side.
    const float sideRadius = m_Radius - m_SideCastMargin;
    const float sideDistance = m_SideCastDistance + m_SideCastMargin;
    CCState::CorrectCapsuleCastAll(m_Queries, lower, upper, sideRadius, right, sideDistance, m_LayerMask,
                                   m_RightHits);
    CCState::CorrectCapsuleCastAll(m_Queries, lower, upper, sideRadius, -right, sideDistance, m_LayerMask,
                                   m_LeftHits);
    m_State.m_SideCastInfo.UpdateWithCollisions(m_LeftHits, m_RightHits);

    m_State.UpdateEdgeCastInfo();
}

bool ControlledCapsuleCollider::IsGrounded() const { return m_State.m_GroundedInfo.m_IsGrounded; }

CGroundedInfo& ControlledCapsuleCollider::GetGroundedInfo() { return m_State.m_GroundedInfo; }

// The count runs from 0 to 3, so this needs all three wall rays. The partial test below needs two,
// so it also holds here, and a single ray satisfies neither.
bool ControlledCapsuleCollider::IsCompletelyTouchingWall() const {
    return m_State.m_SideCastInfo.m_WallCastCount > 2;
}

bool ControlledCapsuleCollider::IsPartiallyTouchingWall() const {
    return m_State.m_SideCastInfo.m_WallCastCount > 1;
}

CSideCastInfo& ControlledCapsuleCollider::GetSideCastInfo() { return m_State.m_SideCastInfo; }

bool ControlledCapsuleCollider::IsTouchingEdge() const { return m_State.GetEdgeCastInfo().m_HasHitEdge; }

CEdgeCastInfo& ControlledCapsuleCollider::GetEdgeCastInfo() { return m_State.GetEdgeCastInfo(); }

// Without a solver the point is dropped, and GetColPointCount then reports 0.
void ControlledCapsuleCollider::AddColPoint(SceneObject* a_Parent, Vec3 a_Point, Vec3 a_Normal) {
    if (ColPointReceiver* solver = m_CapsuleMovingColliderSolver.Get())
        solver->AddColPoint(a_Parent, a_Point, a_Normal);
}

void ControlledCapsuleCollider::ClearColPoints() {
    if (ColPointReceiver* solver = m_CapsuleMovingColliderSolver.Get()) solver->ClearColPoints();
}

int ControlledCapsuleCollider::GetColPointCount() const {
    const ColPointReceiver* solver = m_CapsuleMovingColliderSolver.Get();
    return solver ? solver->GetColPointCount() : 0;
}

void ControlledCapsuleCollider::ResetColPointHistory() {
    if (ColPointReceiver* solver = m_CapsuleMovingColliderSolver.Get()) solver->ResetCarryRecord();
}

bool ControlledCapsuleCollider::CanAlignWithNormal(Vec3 a_Normal, RotateMethod a_Method) const {
    return m_CapsuleTransform.CanRotate(a_Normal, a_Method);
}

// A refused rotation changes nothing and is not reported, so a caller that needs to know must ask
// CanAlignWithNormal first.
void ControlledCapsuleCollider::RotateToAlignWithNormal(Vec3 a_Normal, RotateMethod a_Method) {
    if (!m_CapsuleTransform.CanRotate(a_Normal, a_Method)) return;
    m_CapsuleTransform.Rotate(a_Normal, a_Method);
    UpdateContextInfo();
}

// The scene object's position wins over the capsule's. Only the position is compared; a rotation
// given to the object does not reach the capsule's up direction here.
void ControlledCapsuleCollider::CheckForUpdatedPosition() {
    const Vec3 objectPosition = GetSceneObject().GetPosition();
    if (Differ(objectPosition, m_CapsuleTransform.GetPosition()))
        m_CapsuleTransform.SetPosition(objectPosition);
}

// Changes made through this reference are not followed by a refresh; the caller has to call
// UpdateContextInfo afterwards.
CapsuleTransform& ControlledCapsuleCollider::GetCapsuleTransform() {
    CheckForUpdatedPosition();
    return m_CapsuleTransform;
}

CapsuleTransform ControlledCapsuleCollider::GetCapsuleTransformCopy() {
    CheckForUpdatedPosition();
    return m_CapsuleTransform.CreateCopy();
}

// Takes the pose without testing whether it fits, so any check belongs on the trial capsule
// beforehand.
void ControlledCapsuleCollider::ApplyCapsuleTransform(const CapsuleTransform& a_CapsuleTransform) {
    // The live capsule stays linked to this collider whatever the trial capsule was linked to.
    CapsuleTransform pose = a_CapsuleTransform;
    pose.SetCollider(this);
    m_CapsuleTransform.OverrideValues(pose);
    UpdateContextInfo();
}

bool ControlledCapsuleCollider::CanBeResized(float a_Length, CapsuleResizeMethod a_Method) const {
    return m_CapsuleTransform.CanBeResized(a_Length, a_Method);
}

void ControlledCapsuleCollider::SetLength(float a_Length, CapsuleResizeMethod a_Method,
                                          CapsuleResizeMethod a_RestoreMethod) {
    m_CapsuleTransform.SetLength(a_Length, a_Method, a_RestoreMethod);
    // Resizes the body at once rather than at the next context update: a crouch to length 0.5 with
    // radius 0.25 makes it 1.0 high.
    SyncBodyColliderShape();
}

float ControlledCapsuleCollider::GetLength() const { return m_CapsuleTransform.GetLength(); }

Vec3 ControlledCapsuleCollider::GetUpDirection() const { return m_CapsuleTransform.GetUpDirection(); }

// The sweep passes false for the centres of the capsule as it is now; the side probes pass true
// for those at standing length.
Vec3 ControlledCapsuleCollider::GetUpCenter(bool a_UseOriginalLength) const {
    return m_CapsuleTransform.GetUpCenter(a_UseOriginalLength);
}

Vec3 ControlledCapsuleCollider::GetDownCenter(bool a_UseOriginalLength) const {
    return m_CapsuleTransform.GetDownCenter(a_UseOriginalLength);
}

// Like SetPosition, neither centre setter sweeps or refreshes the context.
void ControlledCapsuleCollider::SetUpCenter(Vec3 a_Position) { m_CapsuleTransform.SetUpCenter(a_Position); }

void ControlledCapsuleCollider::SetDownCenter(Vec3 a_Position) {
    m_CapsuleTransform.SetDownCenter(a_Position);
}

VELMAR_REGISTER_COMPONENT(ControlledCapsuleCollider);

}  // namespace velmar
