// Spawning copies of template objects: a deep copy of the object, its children and their components,
// with the reflected fields copied and references inside the copy pointing into the copy.
#include <algorithm>
#include <map>
#include <variant>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

using Value = std::variant<bool, int, float, double, std::string, Vec2, Vec3, Quat, Color, Handle, size_t>;

// Flattens a component's reflected fields into one list, in visiting order and without names.
// Applier takes the values back purely by position, so the two classes must handle each kind of
// field with the same type in the same order. An enum is kept as an int, a reference as its
// Handle, and a struct adds no entry of its own, only those of its fields.
class Recorder final : public FieldVisitor {
public:
    std::vector<Value> values;
    void Visit(std::string_view, bool& v) override { values.emplace_back(v); }
    void Visit(std::string_view, int& v) override { values.emplace_back(v); }
    void Visit(std::string_view, float& v) override { values.emplace_back(v); }
    void Visit(std::string_view, double& v) override { values.emplace_back(v); }
    void Visit(std::string_view, std::string& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vec2& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vec3& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Quat& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Color& v) override { values.emplace_back(v); }
    void VisitEnum(std::string_view, int& v, std::span<const std::string_view>) override { values.emplace_back(v); }
    void VisitRef(std::string_view, RefField r) override { values.emplace_back(*r.handle); }
    void VisitStruct(std::string_view, StructField s) override { s.reflect(s.target, *this); }
    void VisitArray(std::string_view, ArrayField a) override {
        // The size goes in ahead of the elements, because Applier has to resize the copy's array
        // before it can visit them. An array of three ints becomes a size_t 3 followed by three
        // ints.
        const size_t n = a.size(a.target);
        values.emplace_back(n);
        for (size_t i = 0; i < n; ++i) a.visitElement(a.target, i, *this);
    }
};

class Applier final : public FieldVisitor {
public:
    Applier(const std::vector<Value>& v, const std::map<uint32_t, Handle>& remap) : m_Values(v), m_Remap(remap) {}
    void Visit(std::string_view, bool& v) override { v = Next<bool>(); }
    void Visit(std::string_view, int& v) override { v = Next<int>(); }
    void Visit(std::string_view, float& v) override { v = Next<float>(); }
    void Visit(std::string_view, double& v) override { v = Next<double>(); }
    void Visit(std::string_view, std::string& v) override { v = Next<std::string>(); }
    void Visit(std::string_view, Vec2& v) override { v = Next<Vec2>(); }
    void Visit(std::string_view, Vec3& v) override { v = Next<Vec3>(); }
    void Visit(std::string_view, Quat& v) override { v = Next<Quat>(); }
    void Visit(std::string_view, Color& v) override { v = Next<Color>(); }
    void VisitEnum(std::string_view, int& v, std::span<const std::string_view>) override { v = Next<int>(); }
    void VisitRef(std::string_view, RefField r) override {
        // References to something inside the copied tree are redirected to its counterpart; others
        // keep pointing at the original target. The map is keyed by handle index alone, so a
        // matching index is not enough: the recorded handle must itself still resolve, or it is
        // copied unchanged.
        const Handle h = Next<Handle>();
        auto it = m_Remap.find(h.Index());
        *r.handle = (it != m_Remap.end() && ResolveHandle(h)) ? it->second : h;
    }
    void VisitStruct(std::string_view, StructField s) override { s.reflect(s.target, *this); }
    void VisitArray(std::string_view, ArrayField a) override {
        const size_t n = Next<size_t>();
        a.resize(a.target, n);
        for (size_t i = 0; i < n; ++i) a.visitElement(a.target, i, *this);
    }

private:
    template <class T>
    T Next() {
        // Relies on the copy visiting its fields exactly as the source did. The index is not
        // checked against the list, and std::get throws if the type at this position differs.
        return std::get<T>(m_Values[m_Index++]);
    }
    const std::vector<Value>& m_Values;
    const std::map<uint32_t, Handle>& m_Remap;
    size_t m_Index = 0;
};

struct CopyJob {
    const Component* source;
    Component* copy;
};

SceneObject* CopyTree(Scene& scene, const SceneObject& original, SceneObject* parent, std::map<uint32_t, Handle>& remap,
                      std::vector<CopyJob>& jobs) {
    SceneObject* o = scene.CreateObject(original.GetName(), nullptr, original.IsActiveSelf());
    o->SetTag(original.GetTag());
    o->SetLayer(original.GetLayer());
    o->SetLocalPose(original.GetLocalPosition(), original.GetLocalRotation());
    o->SetLocalScale(original.GetLocalScale());
    if (parent) o->SetParent(parent, false);
    // Objects and components share this one map, so a field that refers to either kind is
    // redirected. Destroyed or unregistered components get no entry, and references to them stay
    // as recorded.
    remap[original.GetHandle().Index()] = o->GetHandle();
    for (const auto& c : original.GetAllComponents()) {
        if (c->IsDestroyed()) continue;
        const ComponentTypeInfo* info = ComponentRegistry::Get().FindByType(typeid(*c));
        if (!info || !info->create) {
            Log::Error("Cannot copy a component of an unregistered type on \"" + original.GetName() + "\"");
            continue;
        }
        Component* copy = o->AttachComponentUninitialised(info->create());
        copy->SetEnabled(c->IsEnabled());
        remap[c->GetHandle().Index()] = copy->GetHandle();
        // Only the pair is noted here. Field values wait until the whole tree exists, since a
        // field may refer to a child that has not been copied yet.
        jobs.push_back({c.get(), copy});
    }
    for (SceneObject* child : original.GetChildren()) {
        if (!child->IsDestroyed()) CopyTree(scene, *child, o, remap, jobs);
    }
    return o;
}

}  // namespace

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    std::map<uint32_t, Handle> remap;
    std::vector<CopyJob> jobs;
    // Build the copy as a detached root first, so no hook runs before every field is in place.
    SceneObject* copy = CopyTree(*this, original, nullptr, remap, jobs);
    // The remap is complete by now, so forward references resolve too. Reflect hands out mutable
    // references and needs a non-const object, hence the cast; Recorder only reads through them.
    for (const CopyJob& job : jobs) {
        Recorder rec;
        const_cast<Component*>(job.source)->Reflect(rec);
        Applier app(rec.values, remap);
        job.copy->Reflect(app);
    }
    // The copy is switched off while it is parented and linked, and gets its own flag back at the
    // end. Copying an inactive template therefore gives an inactive copy.
    const bool wasActive = copy->IsActiveSelf();
    copy->SetActive(false);
    if (parent) copy->SetParent(parent, false);
    std::vector<Component*> mine;
    for (const CopyJob& job : jobs) mine.push_back(job.copy);
    // Only the copy's components: a loader's pending components are not ours to start.
    for (Component* c : mine) {
        // These components are linked directly below, so they are taken off the scene's waiting
        // list first; left there, they would also be picked up as pending ones.
        c->m_AwaitingLoad = false;
        auto& awaiting = m_AwaitingActivation;
        awaiting.erase(std::remove(awaiting.begin(), awaiting.end(), c), awaiting.end());
    }
    // Links in the order of the jobs: an object's components before those of its children.
    for (Component* c : mine) GetEngine().LinkComponent(*c);
    copy->SetActive(wasActive);
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* copy = Instantiate(original, parent);
    // The pose goes on last, when the copy is already parented, linked and back to its own active
    // flag.
    copy->SetPose(position, rotation);
    return copy;
}

}  // namespace velmar
