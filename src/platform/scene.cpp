/*
 * Keeps three things in step across the object tree: who owns what, which objects are active, and
 * where they are. A change of activity walks down the tree and delivers paired enable and disable
 * hooks, while creation, starting and destruction are handed to the Engine. A change of pose only
 * marks the subtree dirty and notifies listeners; the world pose is worked out on the next read,
 * parents first. Loaders attach components without hooks and then call ActivateLoadedComponents,
 * whereas AddComponent links at once. Hooks can change the tree while it is being walked, which
 * shapes several of the loops.
 */
#include "platform/scene.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// Creation (once), then enable if it should be: the order the engine promises.
void BringToLife(Component& c) {
    // On an inactive object creation is only put off: UpdateActiveInHierarchy comes back here when
    // the object turns active.
    if (c.IsDestroyed() || !c.GetSceneObject().IsActiveInHierarchy()) return;
    c.GetEngine().RegisterCreated(c);
}

}  // namespace

// ---- Component -------------------------------------------------------------------------------------

Component::~Component() = default;

Scene& Component::GetScene() const { return m_Object->GetScene(); }
Engine& Component::GetEngine() const { return m_Object->GetEngine(); }

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && !m_Destroyed && m_Object && m_Object->IsActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // The new flag is kept even when no hook may run yet; a later activation reads m_Enabled and
    // delivers OnEnable then.
    if (m_Destroyed || !m_Created || !m_Object->IsActiveInHierarchy()) return;
    if (enabled && !m_EnableDelivered) {
        // Set before the hook, so that a component disabling itself inside OnEnable is seen as
        // enabled and gets its OnDisable.
        m_EnableDelivered = true;
        OnEnable();
        // Being disabled early can leave a component created but never started; m_StartQueued
        // keeps one that is already waiting from being registered twice.
        if (!m_Started && !m_StartQueued) GetEngine().RegisterCreated(*this);
    } else if (!enabled && m_EnableDelivered) {
        m_EnableDelivered = false;
        OnDisable();
    }
}

void Component::Destroy() {
    if (m_Destroyed) return;
    // Set before queueing, so a second call returns early and the component is queued once.
    // Handles go stale at once, while the removal itself is left to the engine.
    m_Destroyed = true;
    InvalidateHandle();
    GetEngine().QueueDestroy(*this);
}

SequenceId Component::StartSequence(Sequence sequence) { return GetEngine().StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceId id) { GetEngine().StopSequence(id); }
void Component::StopAllSequences() { GetEngine().StopSequencesOf(*this); }

// ---- SceneObject -----------------------------------------------------------------------------------

SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const { return m_Scene->GetEngine(); }

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("Layer " + std::to_string(layer) + " of object \"" + m_Name + "\" is outside 0..31; kept " +
                   std::to_string(m_Layer));
        return;
    }
    if (m_Layer == layer) return;
    m_Layer = layer;
    // The layer is not part of the pose, so listeners are told directly and the pose version stays
    // as it was.
    NotifyTransformListeners();
}

void SceneObject::SetActive(bool active) {
    if (m_Destroyed) return;
    // Remembered even under an inactive parent, where the effective state stays false; the object
    // then follows its own flag once the parent becomes active.
    m_ActiveSelf = active;
    const bool parentActive = m_Parent ? m_Parent->m_ActiveInHierarchy : true;
    UpdateActiveInHierarchy(parentActive);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_ActiveSelf && !m_Destroyed;
    // Children depend only on this effective value, so if it has not changed the whole subtree can
    // be skipped. For example, a child switched off itself stays inactive when its parent turns
    // active, and the walk ends there.
    if (now == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = now;
    Engine& engine = GetEngine();
    // Walks by index because a hook may add a component to this object, and the growing vector
    // would invalidate iterators.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.IsDestroyed()) continue;
        if (now) {
            if (!c.m_Created) {
                // A component still awaiting its loader may lack fields, so it is passed over here
                // and created by ActivateLoadedComponents.
                if (!c.m_AwaitingLoad) BringToLife(c);
            } else if (c.m_Enabled && !c.m_EnableDelivered) {
                c.m_EnableDelivered = true;
                c.OnEnable();
                if (!c.m_Started && !c.m_StartQueued) engine.RegisterCreated(c);
            }
        } else {
            // Stops sequences for disabled components too, and before OnDisable runs.
            // SetEnabled(false) makes no such call.
            engine.StopSequencesOf(c);
            if (c.m_EnableDelivered) {
                c.m_EnableDelivered = false;
                c.OnDisable();
            }
        }
        // The nested call has already taken the new state to the components and children; going on
        // would deliver hooks for the old one.
        if (m_ActiveInHierarchy != now) return;  // a hook changed this object's state again
    }
    for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->UpdateActiveInHierarchy(m_ActiveInHierarchy);
}

void SceneObject::Destroy() {
    if (m_Destroyed) return;
    GetEngine().QueueDestroy(*this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = AttachComponentUninitialised(std::move(component));
    // Not awaiting a loader: creation runs now (or when the object becomes active).
    auto& awaiting = m_Scene->m_AwaitingActivation;
    // Attaching put the component on the waiting list. Left there, it would be linked a second
    // time by the next ActivateLoadedComponents.
    awaiting.erase(std::remove(awaiting.begin(), awaiting.end(), raw), awaiting.end());
    raw->m_AwaitingLoad = false;
    GetEngine().LinkComponent(*raw);
    if (m_ActiveInHierarchy) BringToLife(*raw);
    return raw;
}

// The object takes ownership; the returned pointer and the scene's waiting entry only refer to it.
// No hook runs while m_AwaitingLoad is set.
Component* SceneObject::AttachComponentUninitialised(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_Object = this;
    raw->Track(GetEngine().Handles());
    raw->m_CreationOrder = GetEngine().NextCreationOrder();
    raw->m_AwaitingLoad = true;
    m_Components.push_back(std::move(component));
    m_Scene->m_AwaitingActivation.push_back(raw);
    return raw;
}

void SceneObject::NotifyTransformListeners() {
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.WantsTransformChanged() && !c.IsDestroyed()) c.OnTransformChanged();
    }
}

void SceneObject::MarkPoseChanged() {
    // Bumped even when the object is already dirty, so two moves without a read in between still
    // give two versions.
    ++m_PoseVersion;
    // A dirty object's subtree is already dirty and notified: nothing below has read its pose since.
    const bool subtreeAlreadyDirty = m_WorldDirty;
    m_WorldDirty = true;
    NotifyTransformListeners();
    if (subtreeAlreadyDirty) return;
    for (SceneObject* child : m_Children) {
        if (!child->m_WorldDirty) child->MarkPoseChanged();
    }
}

// Cleans the parents before the object itself, so a clean object never has a dirty parent.
// MarkPoseChanged relies on this when it skips a subtree that is already dirty.
void SceneObject::RecomputeWorld() const {
    if (!m_WorldDirty) return;
    if (m_Parent) {
        m_Parent->RecomputeWorld();
        m_WorldRotation = m_Parent->m_WorldRotation * m_LocalRotation;
        // The parent's scale applies before its rotation. With an unrotated parent at x = 10 and
        // scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
        m_WorldPosition = m_Parent->m_WorldPosition + m_Parent->m_WorldRotation * Scale(m_Parent->m_WorldScale, m_LocalPosition);
        // Scales multiply axis by axis, so the shear of a rotated child under an unevenly scaled
        // parent is not represented.
        m_WorldScale = Scale(m_Parent->m_WorldScale, m_LocalScale);
    } else {
        m_WorldRotation = m_LocalRotation;
        m_WorldPosition = m_LocalPosition;
        m_WorldScale = m_LocalScale;
    }
    m_WorldDirty = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    m_LocalPosition = p;
    MarkPoseChanged();
}
void SceneObject::SetLocalRotation(Quat r) {
    // Unit length matters because the inverse conversions use Conjugate() as the inverse rotation.
    m_LocalRotation = r.Normalized();
    MarkPoseChanged();
}
void SceneObject::SetLocalScale(Vec3 s) {
    m_LocalScale = s;
    MarkPoseChanged();
}
void SceneObject::SetLocalPose(Vec3 p, Quat r) {
    m_LocalPosition = p;
    m_LocalRotation = r.Normalized();
    // One notification covers both changes, where separate setters would notify listeners twice.
    MarkPoseChanged();
}

Vec3 SceneObject::GetPosition() const {
    RecomputeWorld();
    return m_WorldPosition;
}
Quat SceneObject::GetRotation() const {
    RecomputeWorld();
    return m_WorldRotation;
}
Vec3 SceneObject::GetLossyScale() const {
    RecomputeWorld();
    return m_WorldScale;
}

namespace {
Vec3 SafeDivide(Vec3 v, Vec3 s) {
    // An axis with zero scale has lost its value, so it yields 0 instead of infinity or NaN: (6,
    // 5, 3) divided by (2, 0, 1) gives (3, 0, 3).
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

void SceneObject::SetPosition(Vec3 worldPosition) {
    if (m_Parent) {
        const Quat pr = m_Parent->GetRotation();
        // Undoes RecomputeWorld in reverse: subtract the parent's position, unrotate, then
        // unscale. With an unrotated parent at x = 10 and scale 2, world x = 16 becomes (16 - 10)
        // / 2 = 3.
        m_LocalPosition = SafeDivide(pr.Conjugate() * (worldPosition - m_Parent->GetPosition()), m_Parent->GetLossyScale());
    } else {
        m_LocalPosition = worldPosition;
    }
    MarkPoseChanged();
}

void SceneObject::SetRotation(Quat worldRotation) {
    worldRotation = worldRotation.Normalized();
    // The world rotation is parent * local, so the parent's inverse has to go on the left.
    m_LocalRotation = m_Parent ? (m_Parent->GetRotation().Conjugate() * worldRotation).Normalized() : worldRotation;
    MarkPoseChanged();
}

void SceneObject::SetPose(Vec3 worldPosition, Quat worldRotation) {
    worldRotation = worldRotation.Normalized();
    if (m_Parent) {
        const Quat pr = m_Parent->GetRotation();
        m_LocalPosition = SafeDivide(pr.Conjugate() * (worldPosition - m_Parent->GetPosition()), m_Parent->GetLossyScale());
        m_LocalRotation = (pr.Conjugate() * worldRotation).Normalized();
    } else {
        m_LocalPosition = worldPosition;
        m_LocalRotation = worldRotation;
    }
    MarkPoseChanged();
}

Mat4 SceneObject::GetLocalToWorld() const {
    RecomputeWorld();
    return Mat4::TRS(m_WorldPosition, m_WorldRotation, m_WorldScale);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    RecomputeWorld();
    return m_WorldPosition + m_WorldRotation * Scale(m_WorldScale, local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    RecomputeWorld();
    // Reverses TransformPoint step by step; on an axis with zero world scale the result is 0,
    // whatever the input.
    return SafeDivide(m_WorldRotation.Conjugate() * (world - m_WorldPosition), m_WorldScale);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    // Only an object with children can be above its new parent; skipping the walk otherwise keeps a long
    // parent chain built in order linear.
    for (const SceneObject* p = m_Children.empty() && parent != this ? nullptr : parent; p; p = p->m_Parent) {
        // The walk starts at the new parent itself, so parenting an object to itself is refused as
        // well as a loop through a descendant.
        if (p == this) {
            Log::Error("Cannot parent \"" + m_Name + "\" under its own child \"" + parent->m_Name + "\"");
            return;
        }
    }
    if (parent && parent->m_Scene != m_Scene) {
        Log::Error("Cannot parent \"" + m_Name + "\" to an object of another scene");
        return;
    }
    // Read before the links change: afterwards a recompute would go through the new parent and the
    // old world pose would be lost.
    const Vec3 worldPos = GetPosition();
    const Quat worldRot = GetRotation();
    const Vec3 worldScale = GetLossyScale();
    if (m_Parent) {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            const Quat pr = parent->GetRotation();
            m_LocalRotation = (pr.Conjugate() * worldRot).Normalized();
            m_LocalPosition = SafeDivide(pr.Conjugate() * (worldPos - parent->GetPosition()), parent->GetLossyScale());
            // Divides axis by axis, matching how world scales are multiplied; an axis the parent
            // scales to zero cannot be restored.
            m_LocalScale = SafeDivide(worldScale, parent->GetLossyScale());
        } else {
            m_LocalPosition = worldPos;
            m_LocalRotation = worldRot;
            m_LocalScale = worldScale;
        }
    }
    m_WorldDirty = false;  // force the full walk below
    MarkPoseChanged();
    // Left until last, so hooks fired by moving between active and inactive parents see the new
    // parent and pose.
    UpdateActiveInHierarchy(parent ? parent->m_ActiveInHierarchy : true);
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Children.size())) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

int SceneObject::GetSiblingIndex() const {
    // Every root object answers 0; roots have no shared child list to be ranked in.
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    // Looks at direct children only, and finds inactive ones too.
    for (SceneObject* c : m_Children) {
        if (!c->m_Destroyed && c->m_Name == name) return c;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // Starts at the parent, so an object is not a child of itself.
    for (const SceneObject* p = m_Parent; p; p = p->m_Parent) {
        if (p == &ancestor) return true;
    }
    return false;
}

// ---- Scene -----------------------------------------------------------------------------------------

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : m_Engine(&engine), m_Name(std::move(name)), m_BuildIndex(buildIndex) {}

Scene::~Scene() {
    // Teardown without hooks: the engine runs the hooks before it lets a scene go.
    m_Objects.clear();
}

SceneObject* Scene::NewObject(std::string name) {
    // The constructor is private and open to Scene as a friend, which std::make_unique could not
    // use.
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    o->m_Scene = this;
    o->Track(m_Engine->Handles());
    o->m_Name = std::move(name);
    o->m_CreationOrder = m_Engine->NextCreationOrder();
    SceneObject* raw = o.get();
    m_Objects.push_back(std::move(o));
    return raw;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent, bool active) {
    SceneObject* o = NewObject(std::move(name));
    o->m_ActiveSelf = active;
    if (parent) {
        o->m_Parent = parent;
        parent->m_Children.push_back(o);
    }
    // A new object has no components or children, so the state can be set directly with no hooks
    // to deliver. Its pose starts dirty and is worked out on the first read.
    o->m_ActiveInHierarchy = active && (!parent || parent->m_ActiveInHierarchy);
    return o;
}

// Returns a separate list, so callers may create objects while going through it. The pointers do
// not own the objects.
std::vector<SceneObject*> Scene::GetObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(m_Objects.size());
    for (const auto& o : m_Objects) {
        if (!o->m_Destroyed) out.push_back(o.get());
    }
    return out;
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& o : m_Objects) {
        if (!o->m_Destroyed && !o->m_Parent) out.push_back(o.get());
    }
    return out;
}

SceneObject* Scene::FindObject(std::string_view name) const {
    // Inactive objects count as well, and the first match in list order wins when names repeat.
    for (const auto& o : m_Objects) {
        if (!o->m_Destroyed && o->m_Name == name) return o.get();
    }
    return nullptr;
}

SceneObject* Scene::FindObjectByFileId(std::string_view id) const {
    for (const auto& o : m_Objects) {
        if (!o->m_Destroyed && o->m_FileId == id) return o.get();
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : m_Objects) {
        if (!o->m_Destroyed && o->m_Tag == tag) out.push_back(o.get());
    }
    return out;
}

void Scene::ActivateLoadedComponents() {
    std::vector<Component*> pending;
    // Components attached by a hook during this call land in the emptied list, so they do not
    // disturb the loops below and wait for the next call.
    pending.swap(m_AwaitingActivation);
    std::sort(pending.begin(), pending.end(),
              [](const Component* a, const Component* b) { return a->GetCreationOrder() < b->GetCreationOrder(); });
    // Cleared for all of them before any creation hook, so a hook that activates another loaded
    // object also gets that object's components created.
    for (Component* c : pending) c->m_AwaitingLoad = false;
    // Every component is linked, active or not, before the first creation hook runs.
    for (Component* c : pending) m_Engine->LinkComponent(*c);
    for (Component* c : pending) {
        // An earlier hook may already have created this component by activating its object, or
        // destroyed it.
        if (c->m_Created || c->IsDestroyed()) continue;
        if (c->GetSceneObject().IsActiveInHierarchy()) BringToLife(*c);
    }
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    // Moves this one object only. Children are separate entries in m_Objects, so each must be
    // released and adopted in turn.
    object->m_Scene = this;
    m_Objects.push_back(std::move(object));
}

// Hands ownership to the caller, or returns null if the object is not in this scene. The object's
// m_Scene still points here until Adopt changes it.
std::unique_ptr<SceneObject> Scene::Release(SceneObject* object) {
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<SceneObject> out = std::move(*it);
            m_Objects.erase(it);
            return out;
        }
    }
    return nullptr;
}

void Scene::FreeDestroyed() {
    // Child lists hold plain pointers that are not touched here, so a destroyed object must
    // already be out of a surviving parent's list.
    m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(),
                                   [](const std::unique_ptr<SceneObject>& o) { return o->m_Destroyed; }),
                    m_Objects.end());
}

}  // namespace velmar
