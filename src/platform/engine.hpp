#pragma once
// The engine: clocks, the active scene and the build list, services (physics, input devices, prefs,
// renderer, audio, ...) and the main loop that calls the components' hooks in a fixed order.
//
// A loaded scene, a spawned copy or a component added at run time is first linked (OnLink, every component
// in creation order), then created (OnCreate and OnEnable, in creation order, for active objects).
// Per frame: services' OnFrameBegin (poll and sample devices); as many fixed steps as the scaled time needs;
// pending first-step hooks; OnFrame; timed sequences (scaled, real-time and next-frame waits); OnLateFrame;
// services' OnFrameEnd (render). Per fixed step: services' OnFixedStepBegin; pending first-step hooks; the
// components' OnFixedStep phase by phase (StepPhase), each phase in creation order; sequences waiting for the
// next fixed step; services' OnSimulate (physics) and OnNotify (trigger and collision reports). Destroyed
// objects are freed and a requested scene load is applied at the end of each step and frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/clock.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/sequence.hpp"

namespace velmar {

class ArtLibrary;
class ControllerLibrary;
class Engine;
class PhysicsWorld;

// An engine-wide service; the engine calls its hooks at the fixed points of the loop, in the order the
// services were added.
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void OnFrameBegin(Engine& /*engine*/) {}
    virtual void OnFixedStepBegin(Engine& /*engine*/) {}
    virtual void OnSimulate(Engine& /*engine*/, double /*dt*/) {}
    virtual void OnNotify(Engine& /*engine*/) {}
    virtual void OnFrameEnd(Engine& /*engine*/) {}
    // The new scene is active and its components are created.
    virtual void OnSceneLoaded(Engine& /*engine*/, Scene& /*scene*/) {}
};

struct BuildEntry {
    std::string name;  // scene name, e.g. "level01"
    std::string path;  // scene file
};

// Reads a scene file into a detached scene (no hooks run yet). On failure returns null and sets `error`
// to one message naming the file, object id and field.
using SceneFileLoader =
    std::function<std::unique_ptr<Scene>(Engine& engine, const std::string& path, int buildIndex, std::string& error)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The table every handle to this engine's objects and components comes from.
    HandleTable& Handles() { return m_Handles; }
    Clock& GetClock() { return m_Clock; }
    const Clock& GetClock() const { return m_Clock; }
    Random& GetRandom() { return m_Random; }
    // The named sprite sheets and textures, and the animation controllers that play them, that scene data
    // refers to.
    ArtLibrary& Art() { return *m_Art; }
    ControllerLibrary& Controllers() { return *m_Controllers; }
    // The physics world (a service created with the engine).
    PhysicsWorld& Physics() { return *m_Physics; }

    // Services, looked up by the type they were added as.
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        m_Services.push_back({typeid(T), std::move(service)});
        return ref;
    }
    template <class T>
    T* GetService() const {
        for (const auto& s : m_Services) {
            if (s.type == typeid(T)) return static_cast<T*>(s.service.get());
        }
        return nullptr;
    }

    // The active scene (an empty one named "Empty" before the first load).
    Scene& GetActiveScene() { return *m_ActiveScene; }
    // Replaces the active scene with a new empty one built in code (tests); persistent objects move over.
    Scene& ResetToEmptyScene(std::string name = "Empty", int buildIndex = -1);

    // Scene loading. Loads are applied at the next safe point (end of the current step or frame, or at once
    // when called outside the loop); the old scene is torn down, persistent objects survive, the time scale
    // returns to 1. A failed load logs one error and leaves the current scene running.
    void SetBuildList(std::vector<BuildEntry> entries) { m_BuildList = std::move(entries); }
    const std::vector<BuildEntry>& GetBuildList() const { return m_BuildList; }
    int GetSceneCount() const { return static_cast<int>(m_BuildList.size()); }
    int FindBuildIndex(std::string_view sceneName) const;
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view sceneName);
    bool LoadSceneFile(const std::string& path);
    bool IsSceneLoadPending() const { return m_PendingLoad.has; }
    // Why the last scene load failed (the error it logged); empty after a load that worked.
    const std::string& GetLastLoadError() const { return m_LastLoadError; }
    // Applies a pending load now (the loop calls this at its safe points). Returns false if the load failed.
    bool ApplyPendingSceneLoad();
    void SetSceneFileLoader(SceneFileLoader loader) { m_SceneFileLoader = std::move(loader); }

    // The loop. No fixed step runs past `stopAtStep` (a run that must end at an exact step count).
    void RunFrame(double realDelta, uint64_t stopAtStep = UINT64_MAX);
    // Runs exactly one fixed step (tests and headless tools that drive steps directly).
    void RunFixedStep();
    // Frees objects destroyed so far (the loop does this at the end of each step and frame).
    void FlushDestroyed();
    bool IsInLoop() const { return m_LoopDepth > 0; }
    // Application events.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Used by Component, SceneObject and the loaders.
    // Runs the component's link hook, once; a component is always linked before it is created.
    void LinkComponent(Component& c);
    void RegisterCreated(Component& c);
    void QueueDestroy(SceneObject& o);
    void QueueDestroy(Component& c);
    SequenceId StartSequence(Component& owner, Sequence sequence);
    void StopSequence(SequenceId id);
    void StopSequencesOf(const Component& owner);
    uint64_t NextCreationOrder() { return ++m_CreationCounter; }
    // Objects and components created so far: a reader that keeps a list of them knows when it is stale.
    uint64_t GetCreationCount() const { return m_CreationCounter; }
    size_t RunningSequenceCount() const;

private:
    // Logs why a scene load failed and keeps it for GetLastLoadError; returns false.
    bool FailLoad(const std::string& why);
    struct ServiceEntry {
        std::type_index type;
        std::unique_ptr<EngineService> service;
    };
    struct RunningSequence {
        SequenceId id;
        Ref<Component> owner;
        Sequence root;
        std::shared_ptr<SequenceState> state;
    };
    struct PendingLoad {
        bool has = false;
        int buildIndex = -1;
        std::string path;
    };

    void RunStarts();
    void ResumeSequences(bool fixedStep);
    void ResumeOne(RunningSequence& s);
    void InstallScene(std::unique_ptr<Scene> scene);

    // First, so that it outlives everything that holds or resolves a handle.
    HandleTable m_Handles;
    std::unique_ptr<ArtLibrary> m_Art;
    std::unique_ptr<ControllerLibrary> m_Controllers;
    Clock m_Clock;
    Random m_Random;
    PhysicsWorld* m_Physics = nullptr;
    std::vector<ServiceEntry> m_Services;
    std::unique_ptr<Scene> m_ActiveScene;
    std::vector<BuildEntry> m_BuildList;
    SceneFileLoader m_SceneFileLoader;
    PendingLoad m_PendingLoad;
    std::string m_LastLoadError;

    // Update lists in creation order; destroyed entries become null and are compacted after the step.
    std::vector<Component*> m_StepLists[static_cast<int>(StepPhase::Count)];
    std::vector<Component*> m_FrameList;
    // The components whose frame or after-frame hooks may do something, in creation order: those that turn
    // out to have neither leave it, so a frame walks only what it calls.
    std::vector<Component*> m_FrameHooks;
    std::vector<Component*> m_PendingStarts;
    std::vector<SceneObject*> m_DestroyQueue;
    std::vector<Component*> m_ComponentDestroyQueue;

    std::vector<std::unique_ptr<RunningSequence>> m_Sequences;
    SequenceId m_NextSequenceId = 1;
    uint64_t m_CreationCounter = 0;
    int m_LoopDepth = 0;
};

}  // namespace velmar
