#pragma once
// The physics world: queries, the simulation step and the trigger and collision reports.
//
// Use: `PhysicsWorld& world = engine.Physics();` (or `component.GetEngine().Physics()`), then
//   std::vector<CastHit> hits = world.CapsuleCastAll(bottom, top, radius, dir, distance, mask);
//   bool blocked = world.CapsuleCast(bottom, top, radius, dir, distance, mask);
//   CastHit hit; if (world.Raycast(origin, dir, distance, mask, QueryTriggers::Ignore, &hit)) ...
//   std::vector<ColliderRef> found = world.OverlapSphere(centre, radius, mask, QueryTriggers::Collide);
// Colliders are components (collider.hpp) on scene objects; a Rigidbody (rigidbody.hpp) makes them move.
//
// Query rules, the same for every query:
// - `direction` is normalised by the query; a zero, infinite or NaN direction, NaN positions, a negative or
//   NaN radius or distance return no hit and log one error line (once per run and kind). A cast with nothing
//   to move should not be made.
// - Layer mask bit i selects layer i. Triggers are seen only with QueryTriggers::Collide.
// - Per-pair ignore (IgnoreCollision) and the layer collision matrix affect only the simulation and the
//   reports, never queries: a query has no collider of its own. Hide a collider from queries by its layer.
// - Colliders are seen at their object's current world pose at once, also just after a move in this step.
// - All-hits casts (CapsuleCastAll, SphereCastAll, RaycastAll) report every collider the shape already
//   overlaps at its start with distance 0, the deepest point of that collider inside the shape and the
//   normal that separates them (out of that collider; never zero). Any-hit casts (CapsuleCast, SphereCast,
//   Raycast) skip those colliders and report the nearest other one.
// - One hit per collider, its nearest. Lists are ordered by distance, then by collider creation order;
//   overlap lists by creation order. Exact shapes: boxes have sharp edges, spheres and capsules are round.
// - Touching (a gap of exactly 0) counts as overlapping, for overlaps and for the start of casts.
// - A triangle mesh is a two-sided surface: a cast starting inside a closed mesh hits its inner side.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.hpp"
#include "platform/handle.hpp"
#include "platform/layers.hpp"
#include "platform/math.hpp"

namespace velmar {

class Collider;
class Rigidbody;
class SceneObject;

using ColliderRef = Ref<Collider>;

enum class QueryTriggers : uint8_t { Ignore, Collide };

struct CastHit {
    Vec3 point;
    Vec3 normal;  // unit, out of the hit collider
    float distance = 0.0f;
    ColliderRef collider;
    Ref<SceneObject> object;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;              // from the other collider towards this one
    float separation = 0.0f;  // signed gap along the normal, negative when overlapping
};

// A collision report, as seen by one side. `collider`/`object` are the other side.
struct Collision {
    ColliderRef thisCollider;
    ColliderRef collider;
    Ref<SceneObject> object;
    Vec3 relativeVelocity;  // other minus this, at the step's end
    std::vector<ContactPoint> contacts;
};

class PhysicsWorld : public EngineService {
public:
    ~PhysicsWorld() override = default;

    // Casts of a capsule (centres of its two hemispheres), a sphere and a ray.
    virtual std::vector<CastHit> CapsuleCastAll(Vec3 point0, Vec3 point1, float radius, Vec3 direction,
                                                float maxDistance, LayerMask mask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual bool CapsuleCast(Vec3 point0, Vec3 point1, float radius, Vec3 direction, float maxDistance,
                             LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore,
                             CastHit* hit = nullptr) = 0;
    virtual std::vector<CastHit> SphereCastAll(Vec3 centre, float radius, Vec3 direction, float maxDistance,
                                               LayerMask mask = kAllLayers,
                                               QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual bool SphereCast(Vec3 centre, float radius, Vec3 direction, float maxDistance,
                            LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore,
                            CastHit* hit = nullptr) = 0;
    virtual std::vector<CastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            LayerMask mask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore, CastHit* hit = nullptr) = 0;
    // Allocation-free forms: `out` is cleared and refilled; returns its size.
    virtual size_t CapsuleCastAll(std::vector<CastHit>& out, Vec3 point0, Vec3 point1, float radius,
                                  Vec3 direction, float maxDistance, LayerMask mask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Ignore) = 0;

    // Overlaps (touching counts): the colliders in creation order, or just whether there is one.
    virtual std::vector<ColliderRef> OverlapCapsule(Vec3 point0, Vec3 point1, float radius,
                                                    LayerMask mask = kAllLayers,
                                                    QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual std::vector<ColliderRef> OverlapSphere(Vec3 centre, float radius, LayerMask mask = kAllLayers,
                                                   QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual bool CheckCapsule(Vec3 point0, Vec3 point1, float radius, LayerMask mask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual bool CheckSphere(Vec3 centre, float radius, LayerMask mask = kAllLayers,
                             QueryTriggers triggers = QueryTriggers::Ignore) = 0;

    // Changes to the colliders, for callers that keep the answers of their queries (a character's collision
    // context): take a stamp, and later ask whether a collider on a layer in `mask` whose bounds, before or
    // after, meet the box [lo, hi] was added, removed, moved, reshaped or given another layer or trigger
    // flag since. It may answer true for a change that leaves every answer as it was, never false for one
    // that does not.
    virtual uint64_t GetChangeStamp() = 0;
    virtual bool ChangedSince(uint64_t stamp, Vec3 lo, Vec3 hi, LayerMask mask) = 0;

    // Simulation filters. A pair setting lasts until changed or until either collider is destroyed.
    virtual void IgnoreCollision(Collider& a, Collider& b, bool ignore = true) = 0;
    virtual bool IsCollisionIgnored(const Collider& a, const Collider& b) const = 0;
    virtual void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) = 0;
    virtual bool IsLayerCollisionIgnored(int layerA, int layerB) const = 0;

    virtual void SetGravity(Vec3 gravity) = 0;
    virtual Vec3 GetGravity() const = 0;

    // The engine calls these in every fixed step (simulation, then reports); tests may call them directly.
    // Reports go to every component of the collider's object, enabled or not, in the order of the pairs'
    // collider creation orders; a step's reports not delivered before the next step are dropped. Exits
    // caused by disabling or destroying a collider are delivered at once, from inside that call.
    virtual void StepSimulation(float dt) = 0;
    virtual void DeliverNotifications() = 0;

    // Bookkeeping used by Collider and Rigidbody; game code does not call these.
    virtual void AddCollider(Collider& c) = 0;
    virtual void RemoveCollider(Collider& c) = 0;
    virtual void MarkColliderDirty(Collider& c) = 0;
    virtual void MarkShapeChanged(Collider& c) = 0;
    virtual void RebuildBody(SceneObject& object) = 0;

    void OnSimulate(Engine& /*engine*/, double dt) override { StepSimulation(static_cast<float>(dt)); }
    void OnNotify(Engine& /*engine*/) override { DeliverNotifications(); }
};

std::unique_ptr<PhysicsWorld> CreatePhysicsWorld();

}  // namespace velmar
