#pragma once
// The scene graph: a Scene owns SceneObjects; each object owns its Components and has a transform
// (local position, rotation and scale under an optional parent; children by index; derived world pose).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace velmar {

class Engine;
class Scene;

inline constexpr int kLayerCount = 32;

class SceneObject : public Trackable {
public:
    ~SceneObject() override;

    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& GetTag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    // The id the object had in its scene file (empty for objects made in code).
    const std::string& GetFileId() const { return m_FileId; }
    void SetFileId(std::string id) { m_FileId = std::move(id); }

    bool IsActiveSelf() const { return m_ActiveSelf; }
    // Active itself and every parent active: an inactive parent hides its children.
    bool IsActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return m_Destroyed; }
    // Deferred to the end of the step; the object and its children read as missing at once.
    void Destroy();
    // Survives scene loads (moved into each newly loaded scene).
    void SetPersistent(bool persistent) { m_Persistent = persistent; }
    bool IsPersistent() const { return m_Persistent; }

    Scene& GetScene() const { return *m_Scene; }
    Engine& GetEngine() const;

    // Transform.
    Vec3 GetLocalPosition() const { return m_LocalPosition; }
    Quat GetLocalRotation() const { return m_LocalRotation; }
    Vec3 GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalPose(Vec3 p, Quat r);
    Vec3 GetPosition() const;
    Quat GetRotation() const;
    Vec3 GetLossyScale() const;
    void SetPosition(Vec3 worldPosition);
    void SetRotation(Quat worldRotation);
    void SetPose(Vec3 worldPosition, Quat worldRotation);
    Vec3 GetUp() const { return GetRotation() * Vec3::Up(); }
    Vec3 GetRight() const { return GetRotation() * Vec3::Right(); }
    Vec3 GetForward() const { return GetRotation() * Vec3::Forward(); }
    Mat4 GetLocalToWorld() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return GetRotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return GetRotation().Conjugate() * world; }
    // Bumped whenever the world pose may have changed (own or a parent's move).
    uint64_t GetPoseVersion() const { return m_PoseVersion; }

    SceneObject* GetParent() const { return m_Parent; }
    // Re-parent; with worldPositionStays the world pose is kept, else the local pose is kept.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    SceneObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    SceneObject* FindChild(std::string_view name) const;
    const std::vector<SceneObject*>& GetChildren() const { return m_Children; }
    bool IsChildOf(const SceneObject& ancestor) const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    // Adds a component at run time: it is linked at once, and created at once when the object is active.
    // AttachComponentUninitialised adds one without running any hook: for loaders that set fields first,
    // then call ActivateLoadedComponents().
    Component* AttachComponentUninitialised(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_Components) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_Components) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Searches this object, then its children depth first (inactive ones only when asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || m_ActiveInHierarchy) {
            if (T* t = GetComponent<T>()) return t;
        }
        for (SceneObject* child : m_Children) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_Parent) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& GetAllComponents() const { return m_Components; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    SceneObject() = default;

    void MarkPoseChanged();
    // Pose or layer changed: tell the components that asked (colliders).
    void NotifyTransformListeners();
    void UpdateActiveInHierarchy(bool parentActive);
    void RecomputeWorld() const;

    Scene* m_Scene = nullptr;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    std::string m_FileId;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_Destroyed = false;
    bool m_Persistent = false;
    uint64_t m_CreationOrder = 0;

    Vec3 m_LocalPosition;
    Quat m_LocalRotation;
    Vec3 m_LocalScale = Vec3::One();
    SceneObject* m_Parent = nullptr;
    std::vector<SceneObject*> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;

    // World pose cache, recomputed on read after a change.
    mutable bool m_WorldDirty = true;
    mutable Vec3 m_WorldPosition;
    mutable Quat m_WorldRotation;
    mutable Vec3 m_WorldScale = Vec3::One();
    uint64_t m_PoseVersion = 0;
};

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& GetEngine() const { return *m_Engine; }
    const std::string& GetName() const { return m_Name; }
    int GetBuildIndex() const { return m_BuildIndex; }
    // Where the scene was loaded from (empty for scenes built in code).
    const std::string& GetFilePath() const { return m_FilePath; }
    void SetFilePath(std::string path) { m_FilePath = std::move(path); }

    // A new empty object, usable at once (active unless told otherwise).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr, bool active = true);
    // A deep copy of an object, its children and components; references inside the copy point into the copy.
    // The copy's components are linked once all their fields are set; its creation hooks have run when this
    // returns.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);

    // Live objects in creation order (destroyed ones excluded).
    std::vector<SceneObject*> GetObjects() const;
    std::vector<SceneObject*> GetRootObjects() const;
    SceneObject* FindObject(std::string_view name) const;
    SceneObject* FindObjectByFileId(std::string_view id) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    // First live component of type T on an active object (or any object when includeInactive).
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (const auto& o : m_Objects) {
            if (o->m_Destroyed || (!includeInactive && !o->m_ActiveInHierarchy)) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : m_Objects) {
            if (o->m_Destroyed || (!includeInactive && !o->m_ActiveInHierarchy)) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    size_t ObjectCount() const { return m_Objects.size(); }

    // Link, then creation hooks for every component attached uninitialised (scene loading), each pass in
    // creation order: all fields and references are set before any OnLink runs, and every component is
    // linked before any OnCreate runs.
    void ActivateLoadedComponents();

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* NewObject(std::string name);
    // Takes over a persistent object (and its children) from the previous scene.
    void Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject* object);
    void FreeDestroyed();

    Engine* m_Engine;
    std::string m_Name;
    std::string m_FilePath;
    int m_BuildIndex;
    std::vector<std::unique_ptr<SceneObject>> m_Objects;
    std::vector<Component*> m_AwaitingActivation;
};

template <class T>
Trackable* FindComponentForRef(SceneObject& object) {
    return object.GetComponent<T>();
}

template <class T>
T* Component::GetComponent() const {
    return m_Object->GetComponent<T>();
}

}  // namespace velmar
