/*
 * Mirrors the scene's colliders into Bullet and turns Bullet's contacts into enter, stay and exit
 * calls on components. Static colliders go straight into the broadphase, moving ones into the
 * dynamics world. Pose and shape changes only mark an entry dirty; the next step or change query
 * flushes them. A step feeds forces and targets in, simulates, writes poses back and compares the
 * touching pairs with those of the step before. The resulting events wait for
 * DeliverNotifications, except the exits of a removed collider, which are delivered during its
 * removal.
 */
#include "platform/physics/bullet_world.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/convex_queries.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/world_bounds.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The user pointer must be set before an object enters the broadphase, because Bullet calls the
// pair filter while it inserts the proxy.
ColliderEntry* EntryOf(const btCollisionObject* o) {
    return o ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}

// Pairs of two static colliders never reach the pair cache.
class StaticPairFilter : public btOverlapFilterCallback {
public:
    // Once installed, this callback replaces Bullet's own test of filter groups and masks. Only
    // body modes count here; layers and ignored pairs can change while a pair stays cached, so the
    // near callback checks those. Objects without an entry are let through.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ColliderEntry* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ColliderEntry* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        return !(a->mode == BodyType::Static && b->mode == BodyType::Static);
    }
};

// The dispatcher knows its world, so the near callback can apply layers, pair ignores and body kinds every
// step (a pair allowed once may be ignored later; its contacts must go then).
class FilteringDispatcher : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, BulletPhysicsWorld* world)
        : btCollisionDispatcher(config), m_World(world) {
        setNearCallback(&NearCallback);
    }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        auto& self = static_cast<FilteringDispatcher&>(dispatcher);
        const ColliderEntry* a = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        const ColliderEntry* b = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        if (a && b && !self.m_World->PairAllowed(*a, *b)) {
            // The algorithm owns the pair's contact manifolds, so destroying it removes the
            // contacts, and the next DiffTouches sees the touch as ended. Its memory comes from
            // the dispatcher, hence the explicit destructor call followed by the free. The null
            // lets Bullet create a new algorithm if the pair is allowed again.
            if (pair.m_algorithm) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }

    BulletPhysicsWorld* m_World;
};

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
Vec3 AbsScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
float AxisOf(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
// An index other than 0 and 2 gives y, the same fallback that is used for a bad capsule direction.
Vec3 UnitAxis(int i) { return i == 0 ? Vec3::Right() : (i == 2 ? Vec3::Forward() : Vec3::Up()); }

std::string Describe(const Collider& c) { return "Collider on \"" + c.GetSceneObject().GetName() + "\""; }

// The broadphase tree breaks on infinite or enormous bounds: such a collider is left out of the world, once
// reported.
bool InsideWorld(const Collider& c, const btCollisionShape& shape, const btTransform& xf) {
    btVector3 mn, mx;
    shape.getAabb(xf, mn, mx);
    if (InsideWorldBounds(Vec3(mn.x(), mn.y(), mn.z())) && InsideWorldBounds(Vec3(mx.x(), mx.y(), mx.z())))
        return true;
    // The key holds the collider's creation order, so each collider is reported once until the log
    // is cleared, however often its bounds are tested.
    Log::ErrorOnce("world-bounds:" + std::to_string(c.GetCreationOrder()),
                   Describe(c) + " reaches outside the world (every collider must lie within " +
                       std::to_string(static_cast<int>(kMaxWorldCoordinate)) +
                       " units of the origin); it is left out of the physics world");
    return false;
}

}  // namespace

BulletPhysicsWorld::BulletPhysicsWorld() {
    m_Config = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<FilteringDispatcher>(m_Config.get(), this);
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(),
                                                        m_Solver.get(), m_Config.get());
    m_Filter = std::make_unique<StaticPairFilter>();
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
    // Static proxies do not move: bounds are updated here when an object moves, never by a sweep of all.
    m_World->setForceUpdateAllAabbs(false);
    // No per-step re-balancing sweep over the static tree (1% of its leaves per step by default).
    m_Broadphase->m_fupdates = 0;
    m_World->setGravity(ToBt(m_Gravity));
    // With all bits set every layer collides with every other. The matrix is kept symmetric:
    // IgnoreLayerCollision changes the bit in both rows, so PairAllowed needs to read only one.
    for (uint32_t& row : m_LayerMatrix) row = 0xFFFFFFFFu;
}

BulletPhysicsWorld::~BulletPhysicsWorld() {
    // The Bullet objects must leave the world while its broadphase and dispatcher still exist, so
    // this runs before the members are destroyed. A collider that outlives the world gets a null
    // entry instead of a dangling one.
    for (auto& e : m_Entries) {
        DestroyBulletObject(*e);
        if (e->collider) e->collider->m_Entry = nullptr;
    }
    m_Entries.clear();
}

std::unique_ptr<PhysicsWorld> CreatePhysicsWorld() { return std::make_unique<BulletPhysicsWorld>(); }

// ---- colliders ---------------------------------------------------------------------------------------

namespace {
// The Rigidbody that moves a collider: the nearest enabled one on its object or a parent.
const Rigidbody* GoverningBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->GetParent()) {
        const Rigidbody* rb = o->GetComponent<Rigidbody>();
        // A disabled Rigidbody does not end the search: an object whose own body is off follows an
        // enabled one on a parent.
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}
}  // namespace

// Also stores the object that carries the body in e.bodyOwner, which PairAllowed uses to keep the
// colliders of one body apart. For a dynamic body the answer depends on which earlier colliders of
// the object are in the world already, so RebuildBody recreates them in component order.
BodyType BulletPhysicsWorld::ModeFor(ColliderEntry& e) const {
    const Rigidbody* body = GoverningBody(*e.object);
    e.bodyOwner = body ? &body->GetSceneObject() : nullptr;
    if (!body) return BodyType::Static;
    // Colliders on children of a body move with it.
    if (body->IsKinematic() || e.bodyOwner != e.object) return BodyType::Kinematic;
    // Bullet's triangle mesh shape with a bounding tree cannot be simulated as a dynamic body, so
    // such a collider follows its object even when the Rigidbody is not kinematic.
    if (e.collider->GetShape() == ColliderShape::TriangleMesh) return BodyType::Kinematic;
    // The body simulates its first collider in the world; others follow it.
    for (const auto& comp : e.object->GetAllComponents()) {
        const auto* c = dynamic_cast<const Collider*>(comp.get());
        if (!c || c->IsDestroyed()) continue;
        if (c == e.collider) break;
        // Only colliders listed before this one are looked at. With a box and then a sphere on one
        // object, the box becomes dynamic and the sphere, finding it, kinematic. If the box has no
        // Bullet object, for example because it reaches outside the world, the sphere becomes the
        // dynamic one.
        if (c->m_Entry && c->m_Entry->btObject && c->m_Entry->mode == BodyType::Dynamic)
            return BodyType::Kinematic;
    }
    return BodyType::Dynamic;
}

void BulletPhysicsWorld::AddCollider(Collider& c) {
    if (c.m_Entry) return;
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.object = &c.GetSceneObject();
    e.order = c.GetCreationOrder();
    e.layer = e.object->GetLayer();
    e.trigger = c.IsTrigger();
    // The entry's place in m_Entries, kept so that RemoveEntry can take it out without a search.
    e.index = m_Entries.size();
    m_Entries.push_back(std::move(owned));
    c.m_Entry = &e;
    // These three calls depend on each other: the shape gives the type and the capsule's half
    // length, the query shape uses them to place its ends, and the Bullet object is created at the
    // pose stored in the query shape.
    BuildShape(e);
    UpdateQueryShape(e);
    CreateBulletObject(e);
}

void BulletPhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.m_Entry) return;
    RemoveEntry(*c.m_Entry);
}

void BulletPhysicsWorld::MarkColliderDirty(Collider& c) {
    ColliderEntry* e = c.m_Entry;
    if (!e) return;
    // Poses set by WriteBackPoses came from Bullet, so they are not teleports. Marking them as
    // such would push the pose back into a dynamic body and wake it after each step, and it could
    // never fall asleep.
    if (!m_WritingBack) e->teleport = true;
    // The flag stops further marks from listing the entry again before FlushDirty takes it: three
    // moves between two steps cost one update.
    if (!e->dirty) {
        e->dirty = true;
        m_Dirty.push_back(e);
    }
}

void BulletPhysicsWorld::MarkShapeChanged(Collider& c) {
    if (!c.m_Entry) return;
    c.m_Entry->shapeDirty = true;
    MarkColliderDirty(c);
}

void BulletPhysicsWorld::RebuildBody(SceneObject& object) {
    // The object's colliders and those of its children, which move with its body.
    std::vector<ColliderEntry*> entries;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& comp : o->GetAllComponents()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (c && c->m_Entry) entries.push_back(c->m_Entry);
        }
        // Children are pushed in reverse so that the first child is popped first. Colliders are
        // thus collected parent first, then child by child in scene order.
        for (auto it = o->GetChildren().rbegin(); it != o->GetChildren().rend(); ++it) stack.push_back(*it);
    }
    // All old objects go before the first new one is made. ModeFor then never meets a sibling's
    // outdated mode, and the velocity saved by DestroyBulletObject is in the Rigidbody before
    // CreateBulletObject reads it.
    for (ColliderEntry* e : entries) DestroyBulletObject(*e);
    for (ColliderEntry* e : entries) {
        UpdateQueryShape(*e);
        CreateBulletObject(*e);
    }
}

// The old Bullet object must be destroyed before this call: it points to the shape, and a mesh
// shape points on into the vertex and index arrays emptied here. Bad hull or mesh data leaves the
// shape null; the entry then stays, but CreateBulletObject makes nothing for it.
void BulletPhysicsWorld::BuildShape(ColliderEntry& e) {
    const ColliderDesc& d = e.collider->GetDesc();
    const Vec3 s = AbsScale(e.object->GetLossyScale());
    // The signed scale is kept: FlushDirty compares it with the object's scale to notice a change,
    // and a negative axis mirrors hull and mesh points. Sizes and radii use the magnitude in s.
    e.builtScale = e.object->GetLossyScale();
    e.btShape.reset();
    e.meshInterface.reset();
    e.meshVertices.clear();
    e.meshIndices.clear();
    e.meshInternalEdges.clear();
    QueryShape& q = e.shape;
    q.type = d.shape;
    // Bad numbers are reported where the shape is built; the collider then uses their magnitude.
    if (d.shape == ColliderShape::Capsule && (d.direction < 0 || d.direction > 2)) {
        Log::Error(Describe(*e.collider) + ": \"direction\" must be 0, 1 or 2, got " +
                   std::to_string(d.direction) + "; using 1");
    }
    if ((d.shape == ColliderShape::Box && (d.size.x < 0.0f || d.size.y < 0.0f || d.size.z < 0.0f)) ||
        ((d.shape == ColliderShape::Sphere || d.shape == ColliderShape::Capsule) && d.radius < 0.0f) ||
        (d.shape == ColliderShape::Capsule && d.height < 0.0f)) {
        Log::Error(Describe(*e.collider) + ": a negative size, radius or height; its magnitude is used");
    }
    switch (d.shape) {
        case ColliderShape::Box: {
            // Size (2, 1, 1) under scale (1, -3, 1) gives half extents (1, 1.5, 0.5).
            q.halfExtents = Scale(AbsScale(d.size), s) * 0.5f;
            e.btShape = std::make_unique<btBoxShape>(ToBt(q.halfExtents));
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5
            // under scale (1, 2, 1) becomes 1.
            q.radius = std::fabs(d.radius) * std::max({s.x, s.y, s.z});
            e.btShape = std::make_unique<btSphereShape>(q.radius);
            break;
        }
        case ColliderShape::Capsule: {
            const int k = d.direction >= 0 && d.direction <= 2 ? d.direction : 1;
            float across = 0.0f;
            for (int i = 0; i < 3; ++i) {
                if (i != k) across = std::max(across, AxisOf(s, i));
            }
            q.radius = std::fabs(d.radius) * across;
            // The height includes both round ends and cannot be less than the diameter. Radius 0.5
            // and height 2 leave a segment of 1; height 0.6 is raised to 1, which leaves a segment
            // of 0, a sphere. Bullet's capsule takes the segment length, not the full height.
            const float height = std::max(std::fabs(d.height) * AxisOf(s, k), 2.0f * q.radius);
            const float segment = height - 2.0f * q.radius;
            if (k == 0) {
                e.btShape = std::make_unique<btCapsuleShapeX>(q.radius, segment);
            } else if (k == 2) {
                e.btShape = std::make_unique<btCapsuleShapeZ>(q.radius, segment);
            } else {
                e.btShape = std::make_unique<btCapsuleShape>(q.radius, segment);
            }
            q.halfExtents = Vec3(segment * 0.5f, 0.0f, 0.0f);  // x holds the half segment length
            break;
        }
        case ColliderShape::ConvexHull: {
            if (d.points.empty()) {
                Log::Error(Describe(*e.collider) + ": a convex hull needs \"points\"; none given");
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // The false puts off the bounds update, which would otherwise run for each point;
            // recalcLocalAabb does it once after the last one.
            for (Vec3 p : d.points) hull->addPoint(ToBt(Scale(p, e.builtScale)), false);
            hull->recalcLocalAabb();
            hull->initializePolyhedralFeatures();  // face planes for exact ray tests
            // Zero margin: the hull is exactly its points (queries cast round shapes against it).
            hull->setMargin(0.0f);
            e.btShape = std::move(hull);
            break;
        }
        case ColliderShape::TriangleMesh: {
            const int vertexCount = static_cast<int>(d.points.size());
            if (d.triangles.empty() || d.triangles.size() % 3 != 0) {
                Log::Error(Describe(*e.collider) + ": a mesh needs \"triangles\" in threes, got " +
                           std::to_string(d.triangles.size()) + " indices");
                break;
            }
            bool bad = false;
            // The indices are checked here because Bullet reads the vertex array through them
            // without a bounds check. One bad index rejects the whole mesh.
            for (int i : d.triangles) bad = bad || i < 0 || i >= vertexCount;
            if (bad) {
                Log::Error(Describe(*e.collider) + ": a mesh triangle index is outside the " +
                           std::to_string(vertexCount) + " points");
                break;
            }
            // Bullet reads these arrays in place and does not copy them, so they live in the entry
            // beside the shape and must not be resized while it exists. The vertex stride is a
            // whole btVector3.
            for (Vec3 p : d.points) e.meshVertices.push_back(ToBt(Scale(p, e.builtScale)));
            e.meshIndices = d.triangles;
            e.meshInternalEdges = convex::MeshInternalEdges(e.meshVertices, e.meshIndices);
            e.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), vertexCount,
                reinterpret_cast<btScalar*>(e.meshVertices.data()), static_cast<int>(sizeof(btVector3)));
            e.btShape = std::make_unique<btBvhTriangleMeshShape>(e.meshInterface.get(), true);
            break;
        }
    }
    e.shapeDirty = false;
}

void BulletPhysicsWorld::UpdateQueryShape(ColliderEntry& e) {
    const ColliderDesc& d = e.collider->GetDesc();
    const Vec3 pos = e.object->GetPosition();
    const Quat rot = e.object->GetRotation();
    QueryShape& q = e.shape;
    q.rotation = rot;
    // The centre is scaled, then rotated, then added to the position. Centre (0, 1, 0) under scale
    // 2 without rotation lies 2 units above the object. The sign of the scale counts, so a
    // mirrored object has its centre mirrored too.
    q.position = pos + rot * Scale(e.object->GetLossyScale(), d.center);
    if (q.type == ColliderShape::Capsule) {
        const int k = d.direction >= 0 && d.direction <= 2 ? d.direction : 1;
        const Vec3 axis = rot * UnitAxis(k);
        // For capsules halfExtents.x holds half the segment, so the ends are the centres of the
        // two round caps, not the capsule's tips. A segment of 1 puts them 0.5 to either side of
        // the centre.
        q.p0 = q.position - axis * q.halfExtents.x;
        q.p1 = q.position + axis * q.halfExtents.x;
    }
    e.layer = e.object->GetLayer();
    e.trigger = e.collider->IsTrigger();
}

void BulletPhysicsWorld::CreateBulletObject(ColliderEntry& e) {
    if (!e.btShape) return;
    // The mode must be known before the proxy is made, as StaticPairFilter reads it from the entry
    // during the insertion.
    e.mode = ModeFor(e);
    const btTransform xf(ToBt(e.shape.rotation), ToBt(e.shape.position));
    if (!InsideWorld(*e.collider, *e.btShape, xf)) return;
    int flags = 0;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (e.mode == BodyType::Static) {
        e.ownBody.Reset();
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(e.btShape.get());
        obj->setWorldTransform(xf);
        obj->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        obj->setActivationState(ISLAND_SLEEPING);
        obj->setUserPointer(&e);
        btVector3 mn, mx;
        e.btShape->getAabb(xf, mn, mx);
        // The box is widened by the same slack here and when FlushDirty moves the collider, so the
        // bounds of a static collider follow one rule throughout.
        const btVector3 slack(kBroadphaseSlack, kBroadphaseSlack, kBroadphaseSlack);
        btBroadphaseProxy* proxy = m_Broadphase->createProxy(
            mn - slack, mx + slack, e.btShape->getShapeType(), obj.get(), btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter, m_Dispatcher.get());
        // Bullet sets this handle itself only for objects added through a world. RefreshBounds,
        // FlushDirty and DestroyBulletObject reach the proxy through it.
        obj->setBroadphaseHandle(proxy);
        e.btObject = std::move(obj);
        e.inDynamicsWorld = false;
        ++m_ProxyInserts;
        RefreshBounds(e);
        return;
    }
    Rigidbody* rb = e.object->GetComponent<Rigidbody>();
    e.ownBody = rb;  // found once here, not in every step (a body change rebuilds this object)
    const bool dynamic = e.mode == BodyType::Dynamic;
    // Bullet takes a mass of 0 to mean a body that cannot be moved by forces, so a dynamic body
    // gets at least 1e-6. Kinematic bodies are given 0 on purpose.
    const float mass = dynamic ? std::max(rb->GetMass(), 1e-6f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) e.btShape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.btShape.get(), inertia);
    info.m_startWorldTransform = xf;
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(&e);
    if (dynamic) {
        body->setCollisionFlags(body->getCollisionFlags() | flags);
        body->setDamping(rb->drag, rb->angularDrag);
        if (rb->freezeRotation) body->setAngularFactor(0.0f);
        // Velocities that DestroyBulletObject saved return here, so a rebuild, for example after a
        // scale change, does not stop a moving body.
        body->setLinearVelocity(ToBt(rb->m_State.velocity));
        body->setAngularVelocity(ToBt(rb->m_State.angularVelocity));
        m_World->addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // This must follow addRigidBody, which gives the body the world's gravity; set earlier,
        // the zero for a body without gravity would be overwritten.
        body->setGravity(rb->UsesGravity() ? ToBt(m_Gravity) : btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(body->getCollisionFlags() | flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must not fall asleep: Bullet refreshes the bounds of active objects
        // only, as the sweep over all is off, and derives no velocity for a sleeping one.
        body->setActivationState(DISABLE_DEACTIVATION);
        m_World->addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    }
    e.btObject = std::move(body);
    e.inDynamicsWorld = true;
    m_Bodies.push_back(&e);
    ++m_ProxyInserts;
    RefreshBounds(e);
}

void BulletPhysicsWorld::RecordChange(Vec3 lo, Vec3 hi, uint32_t layers) {
    // The log is a ring: the serial grows with each change, and its remainder picks the slot, so a
    // new record overwrites the one made kChangeLogSize changes earlier.
    ColliderChange& c = m_Changes[++m_ChangeSerial % kChangeLogSize];
    c = {m_ChangeSerial, lo, hi, layers};
}

// Takes the bounds from the broadphase proxy, so they are only as fresh as the proxy. For a body
// moved since the last step FlushDirty therefore calls SetBounds itself.
void BulletPhysicsWorld::RefreshBounds(ColliderEntry& e, bool onlyIfMoved) {
    const btBroadphaseProxy* proxy = e.btObject ? e.btObject->getBroadphaseHandle() : nullptr;
    if (!proxy) {
        DropFromRegion(e);
        return;
    }
    SetBounds(e, FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax), onlyIfMoved);
}

void BulletPhysicsWorld::SetBounds(ColliderEntry& e, Vec3 lo, Vec3 hi, bool onlyIfMoved) {
    if (onlyIfMoved && e.hasBounds && lo == e.boundsMin && hi == e.boundsMax) return;
    // The old layer is included so that a collider changing layers is noticed by queries on the
    // layer it left as well as on the one it joined.
    const uint32_t layers = Layers::Mask(e.layer) | (e.hasBounds ? Layers::Mask(e.boundsLayer) : 0u);
    // The logged box spans the old and the new bounds. A move from x 0..1 to x 4..5 is logged as
    // 0..5, so a query about either place sees it.
    RecordChange(e.hasBounds ? Min(lo, e.boundsMin) : lo, e.hasBounds ? Max(hi, e.boundsMax) : hi, layers);
    e.boundsMin = lo;
    e.boundsMax = hi;
    e.hasBounds = true;
    e.boundsLayer = e.layer;
    // An entry that moved into the kept region joins it; one that left stays listed and fails the filter.
    if (m_Region.valid && !e.inRegion && e.boundsMin.x <= m_Region.hi.x && e.boundsMax.x >= m_Region.lo.x &&
        e.boundsMin.y <= m_Region.hi.y && e.boundsMax.y >= m_Region.lo.y && e.boundsMin.z <= m_Region.hi.z &&
        e.boundsMax.z >= m_Region.lo.z) {
        e.inRegion = true;
        m_Region.entries.push_back(&e);
    }
}

void BulletPhysicsWorld::DropFromRegion(ColliderEntry& e) {
    if (!e.inRegion) return;
    e.inRegion = false;
    auto& list = m_Region.entries;
    // The erase relies on inRegion being true exactly while the entry is listed; if the flag were
    // set for an unlisted entry, find would return the end, which must not be erased.
    list.erase(std::find(list.begin(), list.end(), &e));
}

void BulletPhysicsWorld::DestroyBulletObject(ColliderEntry& e) {
    DropFromRegion(e);
    // SyncStaleProxies uses the Bullet object of each listed entry without a check, so the entry
    // has to leave that list before its object goes.
    if (e.proxyStale) {
        e.proxyStale = false;
        m_StaleProxies.erase(std::find(m_StaleProxies.begin(), m_StaleProxies.end(), &e));
    }
    // Vanishing is a change too: callers of ChangedSince that looked at this place must learn that
    // the collider is gone. Clearing hasBounds keeps a later creation from joining its box to this
    // one.
    if (e.hasBounds) RecordChange(e.boundsMin, e.boundsMax, Layers::Mask(e.boundsLayer));
    e.hasBounds = false;
    if (!e.btObject) return;
    if (e.inDynamicsWorld) {
        btRigidBody* body = btRigidBody::upcast(e.btObject.get());
        if (e.mode == BodyType::Dynamic && e.object) {
            if (Rigidbody* rb = e.object->GetComponent<Rigidbody>()) {
                // Bullet holds the current velocity while the body exists. It is saved here so
                // that the next CreateBulletObject can hand it to the replacement.
                rb->m_State.velocity = FromBt(body->getLinearVelocity());
                rb->m_State.angularVelocity = FromBt(body->getAngularVelocity());
            }
        }
        m_World->removeRigidBody(body);
        m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &e), m_Bodies.end());
    } else if (btBroadphaseProxy* proxy = e.btObject->getBroadphaseHandle()) {
        // A static object is not in the dynamics world, so its pairs, with their contacts, and its
        // proxy are removed by hand. Contacts left behind would still point to the object freed
        // below.
        m_Broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_Dispatcher.get());
        m_Broadphase->destroyProxy(proxy, m_Dispatcher.get());
        e.btObject->setBroadphaseHandle(nullptr);
    }
    e.btObject.reset();
    e.inDynamicsWorld = false;
}

void BulletPhysicsWorld::RemoveEntry(ColliderEntry& e) {
    Collider* c = e.collider;
    // Pairs this collider was part of end now: their exits are reported at once (the collider may be gone
    // by the next report point).
    std::vector<TouchPair> exits;
    for (auto it = m_Touching.begin(); it != m_Touching.end();) {
        if (it->a == c || it->b == c) {
            // An exit is owed only if an enter or stay was delivered before; a touch that handlers
            // never heard of ends in silence.
            if (it->reported) exits.push_back(std::move(*it));
            it = m_Touching.erase(it);
        } else {
            ++it;
        }
    }
    auto voidEvents = [c](std::vector<PendingEvent>& list) {
        for (PendingEvent& ev : list) {
            if (ev.pair.a == c || ev.pair.b == c) ev.pair.a = ev.pair.b = nullptr;
        }
    };
    voidEvents(m_Pending);
    for (std::vector<PendingEvent>* list : m_Delivering) {
        // Exits already under way keep going to the other side.
        for (PendingEvent& ev : *list) {
            if (ev.phase != TouchPhase::Exit && (ev.pair.a == c || ev.pair.b == c))
                ev.pair.a = ev.pair.b = nullptr;
        }
    }
    m_Dirty.erase(std::remove(m_Dirty.begin(), m_Dirty.end(), &e), m_Dirty.end());
    DestroyBulletObject(e);
    // The entry is destroyed a few lines below, when the last entry is moved over its slot or
    // popped, so the index is read first and e must not be used after that.
    const size_t index = e.index;
    c->m_Entry = nullptr;
    // The last entry fills the gap: removing index 1 of 4 moves entry 3 to slot 1 and updates its
    // index. The order of m_Entries is therefore not kept.
    if (index + 1 != m_Entries.size()) {
        m_Entries[index] = std::move(m_Entries.back());
        m_Entries[index]->index = index;
    }
    m_Entries.pop_back();
    SceneObject& object = c->GetSceneObject();
    // The object's body may now simulate another of its colliders.
    if (const Rigidbody* rb = object.GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled())
        RebuildBody(object);

    std::vector<PendingEvent> events;
    for (TouchPair& p : exits) events.push_back({std::move(p), TouchPhase::Exit});
    // Delivery comes last, when the entry is gone and the lists are consistent, because handlers
    // may remove further colliders and so enter this method again.
    DeliverEvents(events);
}

void BulletPhysicsWorld::OptimizeTrees() {
    // Leaves inserted one by one make a deep tree; rebuild it once after a level loads or many colliders
    // come.
    const int leaves = m_Broadphase->m_sets[0].m_leaves + m_Broadphase->m_sets[1].m_leaves;
    // Both limits must be reached: the fixed minimum, and inserts of at least a quarter of the
    // leaves. With 4000 leaves that takes 1000 inserts, so single spawns in a big level do not
    // trigger a rebuild.
    if (m_ProxyInserts < kTreeRebuildInserts || m_ProxyInserts * 4 < leaves) return;
    // Pure top-down splits: Bullet's bottom-up pass for small subtrees is far slower on big levels.
    for (btDbvt& set : m_Broadphase->m_sets) set.optimizeTopDown(kTreeBottomUpLeaves);
    m_ProxyInserts = 0;
}

void BulletPhysicsWorld::FlushDirty() {
    // Handlers and write-backs may mark more while this runs: index, not iterators.
    for (size_t i = 0; i < m_Dirty.size(); ++i) {
        // The list may be reallocated when more is appended, but e refers to the entry itself and
        // not to its slot. The dirty flag is cleared first so that a mark made meanwhile lists the
        // entry again.
        ColliderEntry& e = *m_Dirty[i];
        e.dirty = false;
        const bool teleport = e.teleport;
        e.teleport = false;
        const bool triggerChanged = e.trigger != e.collider->IsTrigger();
        // Scale is built into the shape and the trigger state into the collision flags set at
        // creation, so a change of either needs a new object. A pure move takes the cheaper path
        // below.
        if (e.shapeDirty || e.builtScale != e.object->GetLossyScale() || triggerChanged) {
            DestroyBulletObject(e);
            BuildShape(e);
            UpdateQueryShape(e);
            CreateBulletObject(e);
            continue;
        }
        UpdateQueryShape(e);
        if (!e.btObject) continue;
        const btTransform xf(ToBt(e.shape.rotation), ToBt(e.shape.position));
        if (!InsideWorld(*e.collider, *e.btShape, xf)) {
            DestroyBulletObject(e);
            continue;
        }
        if (e.mode == BodyType::Static) {
            e.btObject->setWorldTransform(xf);
            btVector3 mn, mx;
            e.btShape->getAabb(xf, mn, mx);
            const btVector3 slack(kBroadphaseSlack, kBroadphaseSlack, kBroadphaseSlack);
            MoveStaticProxy(*e.btObject->getBroadphaseHandle(), mn - slack, mx + slack);
        } else if (e.mode == BodyType::Kinematic || teleport) {
            e.btObject->setWorldTransform(xf);
            if (e.mode == BodyType::Dynamic) {
                // Setting both poses keeps a teleport from looking like motion. Kinematic bodies
                // are left out on purpose: Bullet derives their velocity from the difference
                // between this pose and the new one at the next step.
                e.btObject->setInterpolationWorldTransform(xf);
                e.btObject->activate(true);
            }
            // A body moved by the game (a character's own capsule moves several times a step) reaches the
            // broadphase at the next simulation step; until then the queries use these bounds.
            if (!e.proxyStale) {
                e.proxyStale = true;
                m_StaleProxies.push_back(&e);
            }
            btVector3 mn, mx;
            e.btShape->getAabb(xf, mn, mx);
            const Vec3 slack(kBroadphaseSlack, kBroadphaseSlack, kBroadphaseSlack);
            SetBounds(e, FromBt(mn) - slack, FromBt(mx) + slack, false);
            continue;
        }
        // Reached by static entries, whose proxy was moved just above, and by dynamic ones written
        // back after a step, whose proxy the simulation has already moved.
        RefreshBounds(e);
    }
    m_Dirty.clear();
}

// ---- filters -----------------------------------------------------------------------------------------

bool BulletPhysicsWorld::PairAllowed(const ColliderEntry& a, const ColliderEntry& b) const {
    if (a.mode == BodyType::Static && b.mode == BodyType::Static) return false;
    // Colliders on one object, or under one body, move together and would push against each other
    // without end.
    if (a.object == b.object || (a.bodyOwner && a.bodyOwner == b.bodyOwner)) return false;
    // The mask with 31 keeps the row index and the shift inside the 32 by 32 matrix.
    if (!(m_LayerMatrix[a.layer & 31] >> (b.layer & 31) & 1u)) return false;
    if (!m_IgnoredPairs.empty() &&
        m_IgnoredPairs.count({std::min(a.order, b.order), std::max(a.order, b.order)})) {
        return false;
    }
    if (a.mode == BodyType::Dynamic || b.mode == BodyType::Dynamic) return true;
    // Neither is dynamic: only triggers and bodies that asked for such reports see each other.
    if (a.trigger || b.trigger) return true;
    // Only the Rigidbody on the collider's own object can ask. A collider on a child of a body has
    // a null ownBody and so never asks itself, but the other side may.
    auto asks = [](const ColliderEntry& e) {
        if (e.mode != BodyType::Kinematic) return false;
        const Rigidbody* rb = e.ownBody.Get();
        return rb && rb->ReportsKinematicContacts();
    };
    return asks(a) || asks(b);
}

void BulletPhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    // The smaller creation order comes first, so calls with orders 7 and 3 or 3 and 7 reach the
    // same key {3, 7}. PairAllowed builds its key the same way.
    const std::pair<uint64_t, uint64_t> key{std::min(a.GetCreationOrder(), b.GetCreationOrder()),
                                            std::max(a.GetCreationOrder(), b.GetCreationOrder())};
    if (ignore) {
        m_IgnoredPairs.insert(key);
    } else {
        m_IgnoredPairs.erase(key);
    }
}

bool BulletPhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return m_IgnoredPairs.count({std::min(a.GetCreationOrder(), b.GetCreationOrder()),
                                 std::max(a.GetCreationOrder(), b.GetCreationOrder())}) > 0;
}

void BulletPhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(layerA) + " and " +
                   std::to_string(layerB));
        return;
    }
    const uint32_t bitB = 1u << layerB, bitA = 1u << layerA;
    if (ignore) {
        m_LayerMatrix[layerA] &= ~bitB;
        m_LayerMatrix[layerB] &= ~bitA;
    } else {
        m_LayerMatrix[layerA] |= bitB;
        m_LayerMatrix[layerB] |= bitA;
    }
}

bool BulletPhysicsWorld::IsLayerCollisionIgnored(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return !(m_LayerMatrix[layerA] >> layerB & 1u);
}

void BulletPhysicsWorld::SetGravity(Vec3 gravity) {
    m_Gravity = gravity;
    // Bullet's call may give the new gravity to bodies that have theirs switched off and skips
    // sleeping ones. The loop below therefore sets each dynamic body afterwards, to zero where the
    // Rigidbody does not use gravity.
    m_World->setGravity(ToBt(gravity));
    for (ColliderEntry* e : m_Bodies) {
        if (e->mode != BodyType::Dynamic) continue;
        const Rigidbody* rb = e->object->GetComponent<Rigidbody>();
        btRigidBody::upcast(e->btObject.get())
            ->setGravity(rb && rb->UsesGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
    }
}

Vec3 BulletPhysicsWorld::GetGravity() const { return m_Gravity; }

uint64_t BulletPhysicsWorld::GetChangeStamp() {
    // Waiting moves are logged before the stamp is taken. Otherwise a move made before the stamp
    // would be logged later and reported by ChangedSince as new.
    FlushDirty();
    return m_ChangeSerial;
}

bool BulletPhysicsWorld::ChangedSince(uint64_t stamp, Vec3 lo, Vec3 hi, LayerMask mask) {
    FlushDirty();
    // So far back, the records may be overwritten, and a stamp above the serial did not come from
    // this log; the answer is then yes, which costs the caller at most a needless refresh.
    if (stamp > m_ChangeSerial || m_ChangeSerial - stamp >= kChangeLogSize) return true;
    // Only records newer than the stamp count. With stamp 10 and serial 12 it tests 12 and 11.
    // Boxes that merely touch count as overlapping.
    for (uint64_t s = m_ChangeSerial; s > stamp; --s) {
        const ColliderChange& c = m_Changes[s % kChangeLogSize];
        if ((c.layers & mask) != 0 && c.lo.x <= hi.x && c.hi.x >= lo.x && c.lo.y <= hi.y && c.hi.y >= lo.y &&
            c.lo.z <= hi.z && c.hi.z >= lo.z) {
            return true;
        }
    }
    return false;
}

btRigidBody* BulletPhysicsWorld::FindDynamicBody(const SceneObject& object) const {
    // Called per body and step by game code (velocity reads): no allocation, no list of colliders.
    for (const auto& comp : object.GetAllComponents()) {
        const auto* c = dynamic_cast<const Collider*>(comp.get());
        if (c && !c->IsDestroyed() && c->m_Entry && c->m_Entry->btObject &&
            c->m_Entry->mode == BodyType::Dynamic) {
            return btRigidBody::upcast(c->m_Entry->btObject.get());
        }
    }
    return nullptr;
}

// ---- the step ----------------------------------------------------------------------------------------

void BulletPhysicsWorld::StepSimulation(float dt) {
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        Log::ErrorOnce("physics.step", "StepSimulation: the step must be a positive number of seconds, got " +
                                           std::to_string(dt));
        return;
    }
    // The order matters. The flush brings game-side moves into Bullet and fills the stale list
    // that SyncStaleProxies then empties; forces and targets go in just before the simulation. The
    // second flush, after the write-back, gives the query shapes the new poses before touches are
    // compared and reported.
    FlushDirty();
    SyncStaleProxies();
    OptimizeTrees();
    ApplyBodyInputs();
    StepBodies(dt);
    // The simulation moved the bodies' broadphase bounds.
    for (ColliderEntry* e : m_Bodies) RefreshBounds(*e, true);
    WriteBackPoses();
    FlushDirty();
    DiffTouches();
}

void BulletPhysicsWorld::StepBodies(float dt) {
    const bool anyDynamic = std::any_of(m_Bodies.begin(), m_Bodies.end(),
                                        [](const ColliderEntry* e) { return e->mode == BodyType::Dynamic; });
    if (anyDynamic) {
        // With zero sub-steps Bullet advances by exactly dt in a single step, without its
        // fixed-step accumulator and the interpolated poses that come with it.
        m_World->stepSimulation(dt, 0, dt);
        return;
    }
    // Kinematic bodies only (the hero's capsule, platforms): Bullet's step would integrate, solve and put to
    // sleep nothing; what the reports read is each body's velocity from its move and the contact pass, which
    // Bullet's step makes the same way.
    for (ColliderEntry* e : m_Bodies) {
        btRigidBody* body = btRigidBody::upcast(e->btObject.get());
        if (body && body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
            body->saveKinematicState(dt);
    }
    btDispatcherInfo& info = m_World->getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    m_World->performDiscreteCollisionDetection();
}

void BulletPhysicsWorld::MoveStaticProxy(btBroadphaseProxy& proxy, const btVector3& lo, const btVector3& hi) {
    // Bullet would search both trees for the moved proxy's new pairs, and static pairs are never wanted (a
    // world turn moves every static): place it without the search, then pair it with the bodies only.
    const bool deferred = m_Broadphase->m_deferedcollide;
    // With this flag set, setAabb moves the proxy in the tree but leaves out the search for pairs.
    // The old value is put back so that other proxies are handled as before.
    m_Broadphase->m_deferedcollide = true;
    m_Broadphase->setAabb(&proxy, lo, hi, m_Dispatcher.get());
    m_Broadphase->m_deferedcollide = deferred;
    btOverlappingPairCache* pairs = m_Broadphase->getOverlappingPairCache();
    for (ColliderEntry* body : m_Bodies) {
        btBroadphaseProxy* other = body->btObject->getBroadphaseHandle();
        // Only bodies can form a wanted pair with a static proxy. A body's box here is that of its
        // proxy, which may lag behind until SyncStaleProxies runs; that update searches for pairs
        // itself.
        if (other && TestAabbAgainstAabb2(lo, hi, other->m_aabbMin, other->m_aabbMax) &&
            !pairs->findPair(&proxy, other)) {
            pairs->addOverlappingPair(&proxy, other);
        }
    }
}

void BulletPhysicsWorld::SyncStaleProxies() {
    for (ColliderEntry* e : m_StaleProxies) {
        e->proxyStale = false;
        // The flush has already put the new pose into the body, so this moves the proxy's box to
        // it and lets Bullet find the new pairs before contacts are computed.
        m_World->updateSingleAabb(e->btObject.get());
    }
    m_StaleProxies.clear();
}

void BulletPhysicsWorld::ApplyBodyInputs() {
    // Game-side inputs of the bodies: forces and kinematic targets.
    for (ColliderEntry* entry : m_Bodies) {
        ColliderEntry& e = *entry;
        Rigidbody* rb = e.ownBody.Get();
        if (!rb) continue;
        btRigidBody* body = btRigidBody::upcast(e.btObject.get());
        if (e.mode == BodyType::Dynamic) {
            // Bullet does not wake a sleeping body when a force is applied, so it is activated
            // here. A zero force is skipped, otherwise each body would be kept awake by this loop.
            if (rb->m_State.pendingForce != Vec3()) {
                body->applyCentralForce(ToBt(rb->m_State.pendingForce));
                body->activate(true);
            }
        } else if (rb->m_State.hasMoveTarget || rb->m_State.hasRotationTarget) {
            const Vec3 pos = rb->m_State.hasMoveTarget ? rb->m_State.movePosition : e.object->GetPosition();
            const Quat rot =
                rb->m_State.hasRotationTarget ? rb->m_State.moveRotation : e.object->GetRotation();
            // A Bullet body sits at the collider's centre, not at the object's origin, so the
            // target is shifted by the scaled and rotated centre. Setting the pose before the step
            // lets Bullet derive the velocity of the move, which contacts and reports then use.
            const Vec3 centre = pos + rot * Scale(e.object->GetLossyScale(), e.collider->GetDesc().center);
            body->setWorldTransform(btTransform(ToBt(rot), ToBt(centre)));
        }
    }
}

void BulletPhysicsWorld::WriteBackPoses() {
    // Poses back to the objects; the colliders' pose hooks then refresh the query shapes.
    m_WritingBack = true;
    for (ColliderEntry* entry : m_Bodies) {
        ColliderEntry& e = *entry;
        if (e.mode != BodyType::Dynamic) continue;
        Rigidbody* rb = e.ownBody.Get();
        const btTransform& xf = e.btObject->getWorldTransform();
        const Quat rot = FromBt(xf.getRotation());
        // Undoes the shift used when the body was placed. With centre (0, 1, 0), scale 1 and no
        // rotation, a body at (2, 5, 0) puts its object at (2, 4, 0).
        const Vec3 pos =
            FromBt(xf.getOrigin()) - rot * Scale(e.object->GetLossyScale(), e.collider->GetDesc().center);
        e.object->SetPose(pos, rot);
        if (rb) {
            btRigidBody* body = btRigidBody::upcast(e.btObject.get());
            rb->m_State.velocity = FromBt(body->getLinearVelocity());
            rb->m_State.angularVelocity = FromBt(body->getAngularVelocity());
            // The force has acted for this step; left in place it would be applied again in the
            // next one.
            rb->m_State.pendingForce = Vec3();
        }
    }
    for (ColliderEntry* entry : m_Bodies) {
        ColliderEntry& e = *entry;
        Rigidbody* rb = e.ownBody.Get();
        // The target flags belong to the Rigidbody, not to the entry. With two kinematic colliders
        // on one object, both were moved before the step, but here the first writes the pose and
        // clears the flags, and the second finds nothing to do.
        if (!rb || (!rb->m_State.hasMoveTarget && !rb->m_State.hasRotationTarget)) continue;
        if (rb->m_State.hasMoveTarget && rb->m_State.hasRotationTarget) {
            e.object->SetPose(rb->m_State.movePosition, rb->m_State.moveRotation);
        } else if (rb->m_State.hasMoveTarget) {
            e.object->SetPosition(rb->m_State.movePosition);
        } else {
            e.object->SetRotation(rb->m_State.moveRotation);
        }
        rb->m_State.hasMoveTarget = rb->m_State.hasRotationTarget = false;
    }
    m_WritingBack = false;
}

void BulletPhysicsWorld::DiffTouches() {
    // Touching pairs now against those after the last step: enters, stays and exits, in pair order.
    std::vector<TouchPair> now;
    CollectTouches(now);
    std::vector<PendingEvent> events;
    size_t i = 0, j = 0;
    // Walks two sorted lists side by side. With pairs (1,2) and (1,5) before and (1,5) and (3,4)
    // now, it makes an exit for (1,2), a stay for (1,5) and an enter for (3,4). Both lists must be
    // sorted and free of duplicates, which CollectTouches ensures.
    while (i < m_Touching.size() || j < now.size()) {
        if (j == now.size() || (i < m_Touching.size() && m_Touching[i] < now[j])) {
            TouchPair gone = m_Touching[i++];
            if (!gone.reported) continue;  // never delivered: no exit owed
            gone.contactsA.clear();
            gone.contactsB.clear();
            events.push_back({std::move(gone), TouchPhase::Exit});
        } else if (i == m_Touching.size() || now[j] < m_Touching[i]) {
            events.push_back({now[j++], TouchPhase::Enter});
        } else {
            // The new pair was built from scratch, so the mark that handlers know of it is carried
            // over. Without it, the exit of a long touch would be skipped as never delivered.
            now[j].reported = m_Touching[i++].reported;
            events.push_back({now[j++], TouchPhase::Stay});
        }
    }
    m_Touching = std::move(now);
    // Reports are for the step just made: any left undelivered from an earlier step are dropped.
    m_Pending = std::move(events);
}

void BulletPhysicsWorld::CollectTouches(std::vector<TouchPair>& out) {
    const int n = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
        ColliderEntry* e0 = EntryOf(m->getBody0());
        ColliderEntry* e1 = EntryOf(m->getBody1());
        if (!e0 || !e1 || m->getNumContacts() == 0) continue;
        const bool trigger = e0->trigger || e1->trigger;
        // Bullet's distance is negative for overlapping shapes and positive across a gap. A
        // trigger pair needs surfaces that at least meet, while a solid pair is also reported
        // across a gap of up to kContactReportDistance.
        const float limit = trigger ? 0.0f : kContactReportDistance;
        // Bullet's choice of body 0 and body 1 is not tied to creation order. Side a is always the
        // older collider, so a pair keeps the same key from step to step and DiffTouches can match
        // it.
        const bool zeroIsA = e0->order < e1->order;
        TouchPair pair;
        pair.a = zeroIsA ? e0->collider : e1->collider;
        pair.b = zeroIsA ? e1->collider : e0->collider;
        pair.orderA = std::min(e0->order, e1->order);
        pair.orderB = std::max(e0->order, e1->order);
        pair.trigger = trigger;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > limit) continue;
            // Bullet's normal lies on body 1 and points towards body 0.
            const Vec3 n1 = FromBt(pt.m_normalWorldOnB);
            // Each side gets the point on its own surface and a normal pointing towards itself,
            // away from the other collider. For a ball resting on a floor, the ball's normal
            // points up and the floor's down.
            const ContactPoint on0{FromBt(pt.getPositionWorldOnA()), n1, pt.getDistance()};
            const ContactPoint on1{FromBt(pt.getPositionWorldOnB()), -n1, pt.getDistance()};
            pair.contactsA.push_back(zeroIsA ? on0 : on1);
            pair.contactsB.push_back(zeroIsA ? on1 : on0);
        }
        if (pair.contactsA.empty()) continue;
        out.push_back(std::move(pair));
    }
    // Sorting also puts the manifolds of one pair next to each other, which the merge below needs,
    // as it compares each pair with the last merged one only.
    std::sort(out.begin(), out.end());
    // Several manifolds of one pair (meshes) make one report.
    std::vector<TouchPair> merged;
    for (TouchPair& p : out) {
        if (!merged.empty() && merged.back().orderA == p.orderA && merged.back().orderB == p.orderB) {
            auto& m = merged.back();
            m.contactsA.insert(m.contactsA.end(), p.contactsA.begin(), p.contactsA.end());
            m.contactsB.insert(m.contactsB.end(), p.contactsB.begin(), p.contactsB.end());
        } else {
            merged.push_back(std::move(p));
        }
    }
    out = std::move(merged);
}

// ---- reports -----------------------------------------------------------------------------------------

void BulletPhysicsWorld::DeliverNotifications() {
    if (m_Pending.empty()) return;
    std::vector<PendingEvent> events;
    // The events are taken out first, so a handler that comes back to DeliverNotifications finds
    // the list empty and does not deliver them a second time.
    events.swap(m_Pending);
    DeliverEvents(events);
}

void BulletPhysicsWorld::DeliverEvents(std::vector<PendingEvent>& events) {
    // Handlers may disable colliders, which voids their events in every list being delivered (nested
    // deliveries of the exits that causes included).
    m_Delivering.push_back(&events);
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].pair.a || !events[i].pair.b) continue;
        const TouchPhase phase = events[i].phase;
        // Kept as local copies because handlers may null the pointers in the event, while the
        // second side of an exit still needs both colliders.
        Collider* a = events[i].pair.a;
        Collider* b = events[i].pair.b;
        if (phase != TouchPhase::Exit) {
            // Searched anew for each event, since a handler may have removed a collider and with
            // it pairs from m_Touching. The mark is set before the handlers run, so a collider
            // removed inside one still gets its exit.
            const auto it = std::lower_bound(m_Touching.begin(), m_Touching.end(), events[i].pair);
            if (it != m_Touching.end() && it->orderA == events[i].pair.orderA &&
                it->orderB == events[i].pair.orderB) {
                it->reported = true;
            }
        }
        DeliverSide(*a, *b, events[i].pair, true, phase);
        // An exit goes to both sides whatever the first side's handlers did.
        if (phase != TouchPhase::Exit && (!events[i].pair.a || !events[i].pair.b)) continue;
        DeliverSide(*b, *a, events[i].pair, false, phase);
    }
    // Nested deliveries finish before the outer one goes on, so the last list is the one pushed by
    // this call.
    m_Delivering.pop_back();
}

void BulletPhysicsWorld::DeliverSide(Collider& self, Collider& other, const TouchPair& pair, bool selfIsA,
                                     TouchPhase phase) {
    SceneObject& object = self.GetSceneObject();
    if (object.IsDestroyed()) return;
    Collision collision;
    if (!pair.trigger) {
        collision.thisCollider = ColliderRef(&self);
        collision.collider = ColliderRef(&other);
        collision.object = Ref<SceneObject>(&other.GetSceneObject());
        auto velocityOf = [](const Collider& c) {
            if (!c.m_Entry || !c.m_Entry->btObject) return Vec3();
            const btRigidBody* body = btRigidBody::upcast(c.m_Entry->btObject.get());
            return body ? FromBt(body->getLinearVelocity()) : Vec3();
        };
        // The other's velocity as seen from this side, read at delivery and thus after the solver
        // has acted. Falling at (0, -5, 0) onto a static collider, which counts as zero, gives (0,
        // 5, 0).
        collision.relativeVelocity = velocityOf(other) - velocityOf(self);
        collision.contacts = selfIsA ? pair.contactsA : pair.contactsB;
    }
    const auto& components = object.GetAllComponents();
    // Handlers may add components and so reallocate the list: the size is read anew in each round,
    // and the component is reached through its own pointer, not through an iterator.
    for (size_t k = 0; k < components.size(); ++k) {
        Component* comp = components[k].get();
        if (comp->IsDestroyed()) continue;
        if (pair.trigger) {
            switch (phase) {
                case TouchPhase::Enter:
                    comp->OnTriggerEnter(other);
                    break;
                case TouchPhase::Stay:
                    comp->OnTriggerStay(other);
                    break;
                case TouchPhase::Exit:
                    comp->OnTriggerExit(other);
                    break;
            }
        } else {
            switch (phase) {
                case TouchPhase::Enter:
                    comp->OnCollisionEnter(collision);
                    break;
                case TouchPhase::Stay:
                    comp->OnCollisionStay(collision);
                    break;
                case TouchPhase::Exit:
                    comp->OnCollisionExit(collision);
                    break;
            }
        }
    }
}

}  // namespace velmar
