#pragma once
// The Bullet implementation of PhysicsWorld (internal to src/platform/physics).
//
// Layout, chosen for cost: one Bullet broadphase holds every enabled collider. Rigid and kinematic bodies
// are objects of the dynamics world; static colliders have only a broadphase proxy (created here, not
// through addCollisionObject), so a simulation step never loops over them and their bounds change only
// when their object moves. Queries gather candidates from the same broadphase trees and test them with the
// analytic code (boxes, spheres, capsules) or with GJK (hulls, meshes).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/query_geometry.hpp"

namespace velmar {

// Extra room around each collider's bounds in the broadphase, so resting contacts keep their pairs.
inline constexpr float kBroadphaseSlack = 0.01f;
// Contact points within this gap (or overlapping) count as touching for collision reports.
inline constexpr float kContactReportDistance = 0.005f;
// Broadphase trees are rebuilt after this many insertions (when they are also a quarter of all leaves).
inline constexpr int kTreeRebuildInserts = 64;
inline constexpr int kTreeBottomUpLeaves = 8;
// Casts longer than this are clipped to it (an infinite distance gathers from bounded bounds).
inline constexpr float kMaxQueryDistance = 1.0e6f;
// A query gathers its candidates from the broadphase for its own bounds grown by this much on every side,
// and keeps that set: the next queries whose bounds lie inside it (a character's probes in this and the
// next steps) filter the kept set by bounds instead of walking the trees again.
inline constexpr float kCandidateRegionSlack = 1.5f;
// Queries whose bounds are longer than this on some axis gather for themselves and keep nothing.
inline constexpr float kMaxCandidateRegionExtent = 8.0f;
// Collider changes remembered for ChangedSince; an older stamp is answered "changed".
inline constexpr size_t kChangeLogSize = 1024;
// Internal edges: a box contact lies on a face when within this band of its plane; the neighbours that make
// an edge internal are looked for this far beyond it.
inline constexpr float kEdgeContactBand = 1e-4f;
inline constexpr float kEdgeProbeOffset = 1e-3f;

// The shape as the queries see it, in world space.
struct QueryShape {
    ColliderShape type = ColliderShape::Box;
    Vec3 position;  // the shape's centre
    Quat rotation;
    Vec3 halfExtents;     // box
    float radius = 0.0f;  // sphere, capsule
    Vec3 p0, p1;          // capsule hemisphere centres
};

struct ColliderEntry {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    uint64_t order = 0;
    int layer = 0;
    bool trigger = false;
    BodyType mode = BodyType::Static;  // how it is simulated now
    SceneObject* bodyOwner = nullptr;  // the object of the Rigidbody moving it, if any
    Ref<Rigidbody> ownBody;            // the Rigidbody on its own object, while it is a body of the world
    bool dirty = false;
    bool shapeDirty = false;
    bool teleport = false;  // moved by the game, not by the simulation's write-back
    size_t index = 0;       // in the world's entry list
    QueryShape shape;
    Vec3 builtScale;  // the object scale the Bullet shape was built for
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::vector<uint8_t> meshInternalEdges;       // three bits per triangle (convex::MeshInternalEdges)
    std::unique_ptr<btCollisionObject> btObject;  // a btRigidBody unless static
    bool inDynamicsWorld = false;
    // Its broadphase bounds as last set (valid while it has a Bullet object), and whether the kept
    // candidate region lists it.
    Vec3 boundsMin, boundsMax;
    bool hasBounds = false;
    bool proxyStale = false;  // moved since its broadphase proxy was last placed
    int boundsLayer = 0;      // the layer when the bounds were taken
    bool inRegion = false;
};

// One remembered change: the bounds it touched (old and new together) and the layers (old and new).
struct ColliderChange {
    uint64_t serial = 0;
    Vec3 lo, hi;
    uint32_t layers = 0;
};

// The candidates kept from the last gather: every entry whose bounds meet [lo, hi].
struct CandidateRegion {
    bool valid = false;
    Vec3 lo, hi;
    std::vector<ColliderEntry*> entries;
};

// One touching pair, keyed by the two colliders' creation orders (lower first). Colliders, not entries:
// an exit report outlives the entry of a collider that was just disabled.
struct TouchPair {
    uint64_t orderA = 0;
    uint64_t orderB = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool reported = false;                // its enter has been delivered: an exit is owed when it ends
    std::vector<ContactPoint> contactsA;  // on a's surface, normals from b towards a
    std::vector<ContactPoint> contactsB;  // on b's surface, normals from a towards b
    bool operator<(const TouchPair& o) const {
        return orderA != o.orderA ? orderA < o.orderA : orderB < o.orderB;
    }
};

enum class TouchPhase : uint8_t { Enter, Stay, Exit };
struct PendingEvent {
    TouchPair pair;
    TouchPhase phase = TouchPhase::Enter;
};

class BulletPhysicsWorld final : public PhysicsWorld {
public:
    BulletPhysicsWorld();
    ~BulletPhysicsWorld() override;

    std::vector<CastHit> CapsuleCastAll(Vec3 point0, Vec3 point1, float radius, Vec3 direction,
                                        float maxDistance, LayerMask mask, QueryTriggers triggers) override;
    size_t CapsuleCastAll(std::vector<CastHit>& out, Vec3 point0, Vec3 point1, float radius, Vec3 direction,
                          float maxDistance, LayerMask mask, QueryTriggers triggers) override;
    bool CapsuleCast(Vec3 point0, Vec3 point1, float radius, Vec3 direction, float maxDistance,
                     LayerMask mask, QueryTriggers triggers, CastHit* hit) override;
    std::vector<CastHit> SphereCastAll(Vec3 centre, float radius, Vec3 direction, float maxDistance,
                                       LayerMask mask, QueryTriggers triggers) override;
    bool SphereCast(Vec3 centre, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                    QueryTriggers triggers, CastHit* hit) override;
    std::vector<CastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                    QueryTriggers triggers) override;
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                 CastHit* hit) override;
    std::vector<ColliderRef> OverlapCapsule(Vec3 point0, Vec3 point1, float radius, LayerMask mask,
                                            QueryTriggers triggers) override;
    std::vector<ColliderRef> OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                           QueryTriggers triggers) override;
    bool CheckCapsule(Vec3 point0, Vec3 point1, float radius, LayerMask mask,
                      QueryTriggers triggers) override;
    bool CheckSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) override;

    void IgnoreCollision(Collider& a, Collider& b, bool ignore) override;
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const override;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore) override;
    bool IsLayerCollisionIgnored(int layerA, int layerB) const override;
    void SetGravity(Vec3 gravity) override;
    Vec3 GetGravity() const override;
    uint64_t GetChangeStamp() override;
    bool ChangedSince(uint64_t stamp, Vec3 lo, Vec3 hi, LayerMask mask) override;

    void StepSimulation(float dt) override;
    void DeliverNotifications() override;

    void AddCollider(Collider& c) override;
    void RemoveCollider(Collider& c) override;
    void MarkColliderDirty(Collider& c) override;
    void MarkShapeChanged(Collider& c) override;
    void RebuildBody(SceneObject& object) override;

    // For Rigidbody: the Bullet body simulating this object, or null.
    btRigidBody* FindDynamicBody(const SceneObject& object) const;

    // Whether the simulation may make contacts between two colliders (layers, pair ignores, body kinds).
    bool PairAllowed(const ColliderEntry& a, const ColliderEntry& b) const;
    // Applies pose and shape changes of moved colliders to the query shapes and to Bullet.
    void FlushDirty();
    void OptimizeTrees();

private:
    enum class CastKind { All, Any };
    struct Caster {
        geom::SweptCapsule capsule;
        Vec3 dir;
        float maxDistance = 0.0f;
        LayerMask mask = kAllLayers;
        bool triggers = false;
    };

    bool Validate(const char* query, Vec3 p0, Vec3 p1, float radius, Vec3* direction,
                  float* maxDistance) const;
    void Gather(Vec3 aabbMin, Vec3 aabbMax);
    void GatherRay(Vec3 from, Vec3 to);
    // Candidates for a query with bounds [lo, hi]: from the kept region when it holds them, else gathered.
    void GatherBounds(Vec3 lo, Vec3 hi, bool ray, Vec3 rayFrom, Vec3 rayTo);
    // Keeps the kept region in step with an entry whose Bullet object was made, moved or removed.
    // Records the change too (onlyIfMoved: only when the bounds differ, for the simulation's own moves).
    void RefreshBounds(ColliderEntry& e, bool onlyIfMoved = false);
    void SetBounds(ColliderEntry& e, Vec3 lo, Vec3 hi, bool onlyIfMoved);
    void DropFromRegion(ColliderEntry& e);
    // Places the proxies of bodies moved by the game since the last step; gathers add the stale ones.
    void SyncStaleProxies();
    void MoveStaticProxy(btBroadphaseProxy& proxy, const btVector3& lo, const btVector3& hi);
    void AddStaleCandidates(Vec3 lo, Vec3 hi);
    void RecordChange(Vec3 lo, Vec3 hi, uint32_t layers);
    bool Accepts(const ColliderEntry& e, LayerMask mask, bool triggers) const;
    // 0: nothing; 1: hit on the way; 2: overlapping at the start.
    int TestCast(const ColliderEntry& e, const Caster& c, geom::Contact& out) const;
    bool TestOverlap(const ColliderEntry& e, const geom::SweptCapsule& shape) const;
    // A box contact at an edge where a flush neighbour continues one of its faces (the seam of two boxes in
    // a row) takes that face's normal, as one long box would give; other contacts keep theirs. Point and
    // normal in the box's frame; the neighbours are the query's candidates on the layers it sees.
    Vec3 InternalEdgeNormal(const ColliderEntry& e, const Caster& c, Vec3 point, Vec3 normal) const;
    // Syncs moved colliders, then gathers the candidates a cast's swept bounds (or a ray's segment) can
    // touch.
    void GatherForCast(const Caster& c, bool ray);
    size_t RunCast(std::vector<CastHit>& out, const Caster& c, bool ray);
    bool RunCastAny(const Caster& c, bool ray, CastHit* hit);
    void RunOverlap(const geom::SweptCapsule& shape, LayerMask mask, bool triggers,
                    std::vector<ColliderRef>* out, bool* any);
    CastHit MakeHit(const ColliderEntry& e, const geom::Contact& c) const;

    void BuildShape(ColliderEntry& e);
    void UpdateQueryShape(ColliderEntry& e);
    void CreateBulletObject(ColliderEntry& e);
    void DestroyBulletObject(ColliderEntry& e);
    BodyType ModeFor(ColliderEntry& e) const;
    void RemoveEntry(ColliderEntry& e);
    // The parts of a simulation step, in their order.
    void ApplyBodyInputs();
    // Bullet's step, or only its contact pass when no body is dynamic.
    void StepBodies(float dt);
    void WriteBackPoses();
    void DiffTouches();
    void CollectTouches(std::vector<TouchPair>& out);
    void DeliverEvents(std::vector<PendingEvent>& list);
    void DeliverSide(Collider& self, Collider& other, const TouchPair& pair, bool selfIsA, TouchPhase phase);

    std::unique_ptr<btDefaultCollisionConfiguration> m_Config;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    std::unique_ptr<btOverlapFilterCallback> m_Filter;

    std::vector<std::unique_ptr<ColliderEntry>> m_Entries;
    std::vector<ColliderEntry*> m_Dirty;
    std::vector<ColliderEntry*> m_Bodies;  // kinematic and dynamic entries, in the order they were made
    int m_ProxyInserts = 0;
    std::vector<ColliderEntry*> m_Candidates;
    std::vector<ColliderEntry*> m_StaleProxies;
    CandidateRegion m_Region;
    std::vector<ColliderChange> m_Changes = std::vector<ColliderChange>(kChangeLogSize);  // a ring by serial
    uint64_t m_ChangeSerial = 0;
    btAlignedObjectArray<const btDbvtNode*> m_Stack;
    std::set<std::pair<uint64_t, uint64_t>> m_IgnoredPairs;
    uint32_t m_LayerMatrix[32];  // bit j of row i: layers i and j collide
    Vec3 m_Gravity{0.0f, -9.81f, 0.0f};
    bool m_WritingBack = false;

    std::vector<TouchPair> m_Touching;                     // after the last step, sorted
    std::vector<PendingEvent> m_Pending;                   // reports of the last step, not yet delivered
    std::vector<std::vector<PendingEvent>*> m_Delivering;  // lists being delivered, innermost last
};

}  // namespace velmar
