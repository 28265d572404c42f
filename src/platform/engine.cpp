/*
 * Drives fixed steps and frames, component lifecycle hooks, sequences and scene changes. RunFrame
 * first runs the fixed steps the clock asks for, then the frame hooks and the waiting sequences.
 * Hooks may destroy objects or ask for a scene while the lists are being walked, so such requests
 * are queued inside the loop and carried out by FlushDestroyed and ApplyPendingSceneLoad at the
 * end of a step or frame. A destroyed component keeps its memory until that flush, which is why
 * the loops test m_Destroyed before calling a hook.
 */
#include "platform/engine.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/animation/controller_library.hpp"
#include "platform/class_wide.hpp"
#include "platform/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/art_library.hpp"

namespace velmar {
namespace {

// Timed waits compare with a small tolerance so that sums of frame deltas hit exact boundaries.
constexpr double kWaitTolerance = 1e-6;

// A counter and not a flag, because guards nest: a sequence started from a step hook raises the
// depth from 1 to 2, and its end must lower it to 1, not to 0.
struct LoopGuard {
    explicit LoopGuard(int& depth) : d(depth) { ++d; }
    ~LoopGuard() { --d; }
    int& d;
};

void InsertByCreationOrder(std::vector<Component*>& list, Component* c) {
    // New components usually have the highest order, so appending comes first. Otherwise a binary
    // search finds the place: order 5 goes between 4 and 9. Null entries count as last.
    if (list.empty() || (list.back() && list.back()->GetCreationOrder() < c->GetCreationOrder())) {
        list.push_back(c);
        return;
    }
    auto it = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
        if (!b) return true;
        if (!a) return false;
        return a->GetCreationOrder() < b->GetCreationOrder();
    });
    list.insert(it, c);
}

}  // namespace

Engine::Engine()
    : m_Art(std::make_unique<ArtLibrary>()), m_Controllers(std::make_unique<ControllerLibrary>(*m_Art)) {
    // A new run starts from the class-wide fields' starting values, whatever an earlier engine left.
    ClassWideFields::ResetAll();
    m_Physics = &AddService<PhysicsWorld>(CreatePhysicsWorld());
    m_ActiveScene = std::make_unique<Scene>(*this, "Empty", -1);
}

Engine::~Engine() {
    // Tear the scene down with its hooks, then drop services (their users are gone by then).
    if (m_ActiveScene) {
        for (SceneObject* root : m_ActiveScene->GetRootObjects()) root->Destroy();
        FlushDestroyed();
    }
    m_Sequences.clear();
    m_ActiveScene.reset();
    while (!m_Services.empty()) m_Services.pop_back();
    // Published instances of this engine's objects must not outlive its handle table.
    ClassWideFields::ForgetObjectsOf(m_Handles);
}

Scene& Engine::ResetToEmptyScene(std::string name, int buildIndex) {
    // The scene need not end up empty, since InstallScene moves the persistent objects of the old
    // one into it.
    InstallScene(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    return *m_ActiveScene;
}

// ---- lifecycle -------------------------------------------------------------------------------------

void Engine::LinkComponent(Component& c) {
    if (c.m_Linked || c.m_Destroyed) return;
    // Set before the hook, so that a nested call for the same component does not run OnLink again.
    c.m_Linked = true;
    c.OnLink();
}

// Takes a component through link, create and enable, then schedules it and queues its first step.
// A hook may destroy the component, hence the test after each one. On an inactive object it stops
// after OnCreate; a later call finds m_Created set and goes straight to scheduling, without
// delivering OnEnable itself.
void Engine::RegisterCreated(Component& c) {
    if (c.m_Destroyed) return;
    if (!c.m_Created) {
        LinkComponent(c);
        if (c.m_Destroyed) return;
        c.m_Created = true;
        c.OnCreate();
        if (c.m_Destroyed || !c.m_Object->IsActiveInHierarchy()) return;
        if (c.m_Enabled && !c.m_EnableDelivered) {
            c.m_EnableDelivered = true;
            c.OnEnable();
            if (c.m_Destroyed) return;
        }
    }
    if (!c.m_Scheduled) {
        // m_FrameList keeps components for the pause and quit messages, while m_FrameHooks sheds
        // those whose frame hooks turn out to be empty. That is why both lists exist.
        c.m_Scheduled = true;
        InsertByCreationOrder(m_StepLists[static_cast<int>(c.GetStepPhase())], &c);
        InsertByCreationOrder(m_FrameList, &c);
        InsertByCreationOrder(m_FrameHooks, &c);
    }
    if (!c.m_Started && !c.m_StartQueued && c.m_EnableDelivered) {
        c.m_StartQueued = true;
        m_PendingStarts.push_back(&c);
    }
}

void Engine::QueueDestroy(SceneObject& o) {
    if (o.m_Destroyed) return;
    // The object, its children and their components read as missing from now on.
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* cur = stack.back();
        stack.pop_back();
        if (cur->m_Destroyed) continue;
        cur->m_Destroyed = true;
        m_Handles.Invalidate(cur->GetHandle());
        for (auto& c : cur->m_Components) {
            if (!c->m_Destroyed) {
                c->m_Destroyed = true;
                m_Handles.Invalidate(c->GetHandle());
            }
        }
        for (SceneObject* child : cur->m_Children) stack.push_back(child);
    }
    // Only the top object is queued, as FlushDestroyed walks its subtree again. The memory stays
    // valid until then.
    m_DestroyQueue.push_back(&o);
    if (!IsInLoop()) FlushDestroyed();
}

// Marks nothing itself: c must already have m_Destroyed set, because FlushDestroyed clears the
// lists by that flag and then frees c.
void Engine::QueueDestroy(Component& c) {
    m_ComponentDestroyQueue.push_back(&c);
    if (!IsInLoop()) FlushDestroyed();
}

// Works in three stages: run the end hooks, drop pointers from the engine's lists, then free the
// memory. Freeing earlier would leave the lists pointing at dead components. The guard makes
// destroy requests from these hooks join the queues instead of starting a nested flush.
void Engine::FlushDestroyed() {
    if (m_DestroyQueue.empty() && m_ComponentDestroyQueue.empty()) return;
    LoopGuard guard(m_LoopDepth);
    auto endOf = [this](Component& c) {
        StopSequencesOf(c);
        if (c.m_EnableDelivered) {
            c.m_EnableDelivered = false;
            c.OnDisable();
        }
        if (c.m_Created) c.OnDestroy();
    };
    std::vector<SceneObject*> objects;
    std::vector<Component*> components;
    // Hooks may destroy more: keep going until nothing is queued.
    while (!m_DestroyQueue.empty() || !m_ComponentDestroyQueue.empty()) {
        std::vector<Component*> cs;
        // Swapping the queue out lets hooks add to it without disturbing this loop; the outer loop
        // picks up what they add.
        cs.swap(m_ComponentDestroyQueue);
        for (Component* c : cs) {
            endOf(*c);
            components.push_back(c);
        }
        std::vector<SceneObject*> os;
        os.swap(m_DestroyQueue);
        for (SceneObject* root : os) {
            std::vector<SceneObject*> subtree{root};
            // Indexed, since the vector grows as children are appended. Parents therefore get
            // their end hooks before their children.
            for (size_t i = 0; i < subtree.size(); ++i) {
                for (SceneObject* child : subtree[i]->m_Children) subtree.push_back(child);
            }
            for (SceneObject* o : subtree) {
                for (size_t i = 0; i < o->m_Components.size(); ++i) endOf(*o->m_Components[i]);
                o->m_ActiveInHierarchy = false;
            }
            objects.push_back(root);
        }
    }
    auto isGone = [](Component* c) { return c == nullptr || c->m_Destroyed; };
    for (auto& list : m_StepLists) list.erase(std::remove_if(list.begin(), list.end(), isGone), list.end());
    m_FrameList.erase(std::remove_if(m_FrameList.begin(), m_FrameList.end(), isGone), m_FrameList.end());
    m_FrameHooks.erase(std::remove_if(m_FrameHooks.begin(), m_FrameHooks.end(), isGone), m_FrameHooks.end());
    m_PendingStarts.erase(std::remove_if(m_PendingStarts.begin(), m_PendingStarts.end(), isGone),
                          m_PendingStarts.end());
    // Sequences whose owner is gone were stopped above; drop their frames before the owners' memory goes.
    m_Sequences.erase(std::remove_if(m_Sequences.begin(), m_Sequences.end(),
                                     [](const std::unique_ptr<RunningSequence>& s) { return s->owner.IsMissing(); }),
                      m_Sequences.end());

    for (Component* c : components) {
        SceneObject* o = c->m_Object;
        if (o->m_Destroyed) continue;  // freed with its object below
        auto& v = o->m_Components;
        v.erase(std::remove_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                v.end());
    }
    for (SceneObject* root : objects) {
        // Unlinking is needed only under a parent that survives; a destroyed parent goes away with
        // its child list.
        if (SceneObject* parent = root->m_Parent; parent && !parent->m_Destroyed) {
            auto& siblings = parent->m_Children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
        }
    }
    // One scene frees all its destroyed objects at once: read every root's scene before any is freed.
    std::vector<Scene*> scenes;
    for (SceneObject* root : objects) {
        if (std::find(scenes.begin(), scenes.end(), root->m_Scene) == scenes.end()) scenes.push_back(root->m_Scene);
    }
    for (Scene* scene : scenes) scene->FreeDestroyed();
    if (m_ActiveScene) m_ActiveScene->FreeDestroyed();
}

// ---- sequences -------------------------------------------------------------------------------------

SequenceId Engine::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.Valid()) return 0;
    if (owner.IsDestroyed() || !owner.GetSceneObject().IsActiveInHierarchy()) {
        Log::Error("Cannot start a sequence on \"" + owner.GetSceneObject().GetName() +
                   "\": the object is inactive or destroyed");
        return 0;
    }
    auto s = std::make_unique<RunningSequence>();
    s->id = m_NextSequenceId++;
    s->owner = Ref<Component>(&owner);
    s->state = std::make_shared<SequenceState>();
    s->state->clock = &m_Clock;
    s->root = std::move(sequence);
    s->root.Handle().promise().state = s->state;
    s->state->leaf = s->root.Handle();
    const SequenceId id = s->id;
    // The pointer stays good when m_Sequences grows, because the vector holds owning pointers and
    // not the sequences themselves.
    RunningSequence* raw = s.get();
    m_Sequences.push_back(std::move(s));
    LoopGuard guard(m_LoopDepth);
    // The sequence runs up to its first wait before the caller gets the id. The guard above puts
    // off destruction asked for meanwhile, which could otherwise free the coroutine while it runs.
    ResumeOne(*raw);
    return id;
}

void Engine::ResumeOne(RunningSequence& s) {
    std::coroutine_handle<> leaf = s.state->leaf;
    // Cleared before resuming, so the old wait cannot wake the sequence again; the next wait has
    // to set its own kind.
    s.state->wait = WaitKind::None;
    if (leaf && !leaf.done()) leaf.resume();
}

// Only detaches the owner. A sequence may be stopping itself, and erasing it here would destroy a
// coroutine that is still running.
void Engine::StopSequence(SequenceId id) {
    for (auto& s : m_Sequences) {
        if (s->id == id) s->owner.Reset();  // dropped at the next safe point
    }
}

void Engine::StopSequencesOf(const Component& owner) {
    for (auto& s : m_Sequences) {
        if (s->owner.GetHandle() == owner.GetHandle()) s->owner.Reset();
    }
}

size_t Engine::RunningSequenceCount() const {
    size_t n = 0;
    for (const auto& s : m_Sequences) {
        if (!s->owner.IsMissing() && !s->state->finished) ++n;
    }
    return n;
}

void Engine::ResumeSequences(bool fixedStep) {
    const uint64_t frame = m_Clock.GetFrameCount();
    const uint64_t step = m_Clock.GetStepCount();
    // The size is read anew on each pass because a resumed sequence may start others. Erasing
    // waits until after the loop, so indexes stay valid.
    for (size_t i = 0; i < m_Sequences.size(); ++i) {
        RunningSequence& s = *m_Sequences[i];
        if (s.state->finished || s.owner.IsMissing()) continue;
        const SequenceState& st = *s.state;
        bool ready = false;
        if (fixedStep) {
            // The tick must have moved past afterTick: a wait noted at step 10 is not ready at
            // step 10 but is at step 11. The frame branch applies the same rule to frame numbers.
            ready = st.wait == WaitKind::NextFixedStep && step > st.afterTick;
        } else {
            switch (st.wait) {
                case WaitKind::ScaledSeconds:
                    // With until at 0.5 and a summed time of 0.4999999, adding 0.000001 gives
                    // 0.5000009, so the wait ends in this frame and not the next.
                    ready = frame > st.afterTick && m_Clock.GetFrameTime() + kWaitTolerance >= st.until;
                    break;
                case WaitKind::RealSeconds:
                    ready = frame > st.afterTick && m_Clock.GetRealTime() + kWaitTolerance >= st.until;
                    break;
                case WaitKind::NextFrame:
                    ready = frame > st.afterTick;
                    break;
                default:
                    break;
            }
        }
        if (ready) ResumeOne(s);
    }
    m_Sequences.erase(std::remove_if(m_Sequences.begin(), m_Sequences.end(),
                                     [](const std::unique_ptr<RunningSequence>& s) {
                                         return s->state->finished || s->owner.IsMissing();
                                     }),
                      m_Sequences.end());
}

// ---- the loop --------------------------------------------------------------------------------------

void Engine::RunStarts() {
    // A first step may create components that need their own, so batches are taken until none are
    // left.
    while (!m_PendingStarts.empty()) {
        std::vector<Component*> starts;
        starts.swap(m_PendingStarts);
        for (Component* c : starts) {
            // Cleared before the tests, so a component that is inactive now is dropped here but
            // can be queued again by RegisterCreated.
            c->m_StartQueued = false;
            if (c->m_Destroyed || c->m_Started || !c->IsActiveAndEnabled()) continue;
            c->m_Started = true;
            c->OnFirstStep();
        }
    }
}

void Engine::RunFixedStep() {
    LoopGuard guard(m_LoopDepth);
    m_Clock.BeginFixedStep();
    for (auto& s : m_Services) s.service->OnFixedStepBegin(*this);
    RunStarts();
    for (auto& list : m_StepLists) {
        // The count is fixed up front and entries are reached by index, since a hook may add
        // components and make the list reallocate.
        const size_t n = list.size();
        bool sawEmptyHook = false;
        for (size_t i = 0; i < n; ++i) {
            Component* c = list[i];
            if (!c || c->m_Destroyed || !c->m_Started || !c->m_EnableDelivered) continue;
            // The base OnFixedStep sets this flag, so an empty hook is called in one step, noticed
            // in the next and then removed.
            if (c->m_SkipFixedStep) {
                sawEmptyHook = true;
                continue;
            }
            c->OnFixedStep();
        }
        // Components without a step hook leave the list for good: empty steps cost nothing.
        if (sawEmptyHook) {
            list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c && c->m_SkipFixedStep; }),
                       list.end());
        }
    }
    // Runs after the component phases and before the simulation, so what a sequence changes is in
    // place when the services simulate this step.
    ResumeSequences(true);
    for (auto& s : m_Services) s.service->OnSimulate(*this, m_Clock.GetFixedStep());
    // A second pass, so that no service sends notifications before the others have simulated.
    for (auto& s : m_Services) s.service->OnNotify(*this);
    m_Clock.EndFixedStep();
    FlushDestroyed();
    ApplyPendingSceneLoad();
}

// Runs zero or more fixed steps and then one frame. stopAtStep is compared with the clock's total
// step count, not with the steps of this frame: at count 100, a value of 102 allows two steps at
// most.
void Engine::RunFrame(double realDelta, uint64_t stopAtStep) {
    {
        LoopGuard guard(m_LoopDepth);
        m_Clock.BeginFrame(realDelta);
        for (auto& s : m_Services) s.service->OnFrameBegin(*this);
    }
    while (m_Clock.NeedsFixedStep() && m_Clock.GetStepCount() < stopAtStep) RunFixedStep();
    LoopGuard guard(m_LoopDepth);
    // Needed again here because the frame may have run no fixed step, or the last step may have
    // created components.
    RunStarts();
    {
        const size_t n = m_FrameHooks.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_FrameHooks[i];
            if (!c || c->m_Destroyed || c->m_SkipFrame || !c->m_Started || !c->m_EnableDelivered) continue;
            c->OnFrame();
        }
    }
    ResumeSequences(false);
    {
        const size_t n = m_FrameHooks.size();
        bool sawNoHooks = false;
        for (size_t i = 0; i < n; ++i) {
            Component* c = m_FrameHooks[i];
            if (!c || c->m_Destroyed || !c->m_Started || !c->m_EnableDelivered) continue;
            if (c->m_SkipLateFrame) {
                // Without a late hook the component may still have a frame hook, so it leaves the
                // list only when both flags are set.
                sawNoHooks = sawNoHooks || c->m_SkipFrame;
                continue;
            }
            c->OnLateFrame();
        }
        // Both hooks empty (each found so by its first call): the component leaves the frame for good.
        if (sawNoHooks) {
            std::erase_if(m_FrameHooks, [](Component* c) { return c && c->m_SkipFrame && c->m_SkipLateFrame; });
        }
    }
    for (auto& s : m_Services) s.service->OnFrameEnd(*this);
    FlushDestroyed();
    ApplyPendingSceneLoad();
}

void Engine::SendApplicationPause(bool paused) {
    LoopGuard guard(m_LoopDepth);
    // Walks a copy, because a hook may create components and so change m_FrameList.
    for (Component* c : std::vector<Component*>(m_FrameList)) {
        if (c && !c->m_Destroyed && c->m_EnableDelivered) c->OnApplicationPause(paused);
    }
}

void Engine::SendApplicationQuit() {
    LoopGuard guard(m_LoopDepth);
    for (Component* c : std::vector<Component*>(m_FrameList)) {
        // Tests m_Created where the pause message tests m_EnableDelivered, so scheduled components
        // that are disabled still hear of the quit.
        if (c && !c->m_Destroyed && c->m_Created) c->OnApplicationQuit();
    }
}

// ---- scenes ----------------------------------------------------------------------------------------

int Engine::FindBuildIndex(std::string_view sceneName) const {
    for (size_t i = 0; i < m_BuildList.size(); ++i) {
        if (m_BuildList[i].name == sceneName) return static_cast<int>(i);
    }
    return -1;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= GetSceneCount()) {
        return FailLoad("Scene build index " + std::to_string(buildIndex) + " is not in the build list (0.." +
                        std::to_string(GetSceneCount() - 1) + ")");
    }
    const std::string& path = m_BuildList[static_cast<size_t>(buildIndex)].path;
    if (!std::filesystem::exists(path)) {
        return FailLoad("Scene " + std::to_string(buildIndex) + " (\"" +
                        m_BuildList[static_cast<size_t>(buildIndex)].name + "\") has no file yet: " + path);
    }
    // A later request replaces an earlier one that is still waiting. Inside the loop, true means
    // only that the load was queued; a failure shows up later in the log and in m_LastLoadError.
    m_PendingLoad = {true, buildIndex, path};
    if (!IsInLoop()) return ApplyPendingSceneLoad();
    return true;
}

bool Engine::LoadScene(std::string_view sceneName) {
    const int index = FindBuildIndex(sceneName);
    if (index < 0) return FailLoad("Scene \"" + std::string(sceneName) + "\" is not in the build list");
    return LoadScene(index);
}

bool Engine::LoadSceneFile(const std::string& path) {
    int index = -1;
    // There is no early exit, so the last entry with this path wins. A path outside the build list
    // keeps index -1 and is still loaded.
    for (size_t i = 0; i < m_BuildList.size(); ++i) {
        if (m_BuildList[i].path == path) index = static_cast<int>(i);
    }
    m_PendingLoad = {true, index, path};
    if (!IsInLoop()) return ApplyPendingSceneLoad();
    return true;
}

bool Engine::ApplyPendingSceneLoad() {
    if (!m_PendingLoad.has) return true;
    const PendingLoad load = m_PendingLoad;
    // Cleared before loading, so a request made by the new scene's hooks is kept for the next safe
    // point.
    m_PendingLoad = {};
    if (!m_SceneFileLoader) return FailLoad("No scene file loader is installed; cannot load " + load.path);
    std::string error;
    std::unique_ptr<Scene> scene = m_SceneFileLoader(*this, load.path, load.buildIndex, error);
    // The old scene is still untouched here, so a failed load leaves it running.
    if (!scene) return FailLoad(error.empty() ? "Failed to load scene " + load.path : error);
    m_LastLoadError.clear();
    InstallScene(std::move(scene));
    return true;
}

bool Engine::FailLoad(const std::string& why) {
    Log::Error(why);
    m_LastLoadError = why;
    return false;
}

// Ends the old scene before starting the new one. Destroy only queues under this guard, so the
// explicit flush is what runs the end hooks while the old scene is still active. Persistent
// objects must be moved out before m_ActiveScene is replaced, or they would be freed with it.
void Engine::InstallScene(std::unique_ptr<Scene> scene) {
    LoopGuard guard(m_LoopDepth);
    if (m_ActiveScene) {
        for (SceneObject* root : m_ActiveScene->GetRootObjects()) {
            if (!root->IsPersistent()) root->Destroy();
        }
        FlushDestroyed();
        // Persistent objects and their children move over, in their creation order.
        std::vector<SceneObject*> survivors = m_ActiveScene->GetObjects();
        for (SceneObject* o : survivors) scene->Adopt(m_ActiveScene->Release(o));
        // Adopted objects may land behind the new ones. Orders 20, 21, 3, 7 become 3, 7, 20, 21.
        std::stable_sort(scene->m_Objects.begin(), scene->m_Objects.end(),
                         [](const std::unique_ptr<SceneObject>& a, const std::unique_ptr<SceneObject>& b) {
                             return a->m_CreationOrder < b->m_CreationOrder;
                         });
    }
    m_ActiveScene = std::move(scene);
    // Keeps a slowed or stopped time scale from carrying over into the new scene.
    m_Clock.SetTimeScale(1.0f);
    m_ActiveScene->ActivateLoadedComponents();
    // Services are told last, once the new scene is the active one and its components have been
    // activated.
    for (auto& s : m_Services) s.service->OnSceneLoaded(*this, *m_ActiveScene);
}

}  // namespace velmar
