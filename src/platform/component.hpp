#pragma once
// A component is one behaviour attached to a scene object. The engine calls its hooks at fixed points:
// OnLink, OnCreate, OnEnable, OnFirstStep (before its first step), OnFixedStep / OnFrame / OnLateFrame,
// OnDisable, OnDestroy, trigger and collision notifications, application pause and quit.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/reflect.hpp"
#include "platform/sequence.hpp"

namespace velmar {

class Engine;
class Scene;
class SceneObject;
class Collider;
struct Collision;

// Within a fixed step, components run phase by phase, each phase in creation order.
enum class StepPhase : uint8_t {
    InputLatch = 0,   // sampled presses and releases become this step's edges
    Movers,           // level movers, moving platforms, the world turner
    Solver,           // moving-collider solver
    Characters,       // collision context, controller, ability modules, sweep
    Integrity,        // capsule volume integrity
    Readers,          // per-step readers of the result (respawner, camera, animator, interpolator samples)
    General,          // everything else; physics simulation and notifications follow
    Count
};

// Which fields a scene file gave for a component, for defaults that apply only when a field is left out.
class FieldPresence {
public:
    virtual ~FieldPresence() = default;
    virtual bool Has(std::string_view field) const = 0;
};

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *m_Object; }
    Scene& GetScene() const;
    Engine& GetEngine() const;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return m_Destroyed; }
    // Deferred: hooks run at the end of the step, but the component reads as missing from now on.
    void Destroy();

    template <class T>
    T* GetComponent() const;

    // Data fields, for scene files, template copies and reports. Call the base class's Reflect first.
    virtual void Reflect(FieldVisitor& /*v*/) {}
    // After a scene file set the fields: defaults that apply only to fields the file left out.
    virtual void OnLoadedFromData(const FieldPresence& /*given*/) {}
    virtual StepPhase GetStepPhase() const { return StepPhase::General; }

    // Timed sequences owned by this component; they die with it (and when its object is deactivated).
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();

    // Engine hooks.
    // Once, before any creation hook: every object and component of the loaded scene (or the spawned copy,
    // or this component when it is added at run time) exists and has its fields and references set. Wire
    // here: find siblings, services and the physics world. Inactive objects are linked too. A component
    // that another one adds from its link hook is linked and created at once, like any run-time addition;
    // so what a link hook makes is there for the others' creation hooks, not for their link hooks.
    virtual void OnLink() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstStep() {}
    virtual void OnFixedStep() { m_SkipFixedStep = true; }
    virtual void OnFrame() { m_SkipFrame = true; }
    virtual void OnLateFrame() { m_SkipLateFrame = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Called when the object's world pose may have changed (itself or a parent moved), for components
    // that asked with SetWantsTransformChanged(true) (colliders).
    virtual void OnTransformChanged() {}

    uint64_t GetCreationOrder() const { return m_CreationOrder; }
    bool IsLinked() const { return m_Linked; }
    bool WantsTransformChanged() const { return m_WantsTransformChanged; }

protected:
    void SetWantsTransformChanged(bool wants) { m_WantsTransformChanged = wants; }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Scene;

    SceneObject* m_Object = nullptr;
    uint64_t m_CreationOrder = 0;
    bool m_Enabled = true;
    // Lifecycle bookkeeping: each hook runs exactly once where it should.
    bool m_Linked = false;
    bool m_Created = false;
    bool m_EnableDelivered = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_Destroyed = false;
    bool m_Scheduled = false;
    bool m_AwaitingLoad = false;  // attached by a loader; created when the loader activates the scene
    // The base hooks set these the first time they run, so the loop stops calling empty hooks.
    bool m_SkipFixedStep = false;
    bool m_SkipFrame = false;
    bool m_SkipLateFrame = false;
    bool m_WantsTransformChanged = false;
};

}  // namespace velmar
