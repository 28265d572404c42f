/*
 * Turns JSON scene text into a Scene, or into an error message and no scene. ReadSceneText parses
 * the text, creates the scene and passes both to a Loader, which builds objects, parents and
 * components in separate passes and fills component fields by handing a JsonReader to their
 * Reflect. References are only noted during reading and are resolved at the end, since they may
 * name things that come later or pull in further templates. Bad data throws LoadError, which
 * ReadSceneText catches, dropping the half-built scene as a whole.
 */
#include "platform/scene_file.hpp"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/file_io.hpp"
#include "platform/layers.hpp"
#include "platform/log.hpp"
#include "platform/physics/world_bounds.hpp"
#include "platform/registry.hpp"

namespace velmar {
namespace {

using json = nlohmann::json;

// Thrown only by Loader::Fail, with the finished message for the user as its text. ReadSceneText
// catches this type alone around the load, so an exception of another type passes through to the
// caller.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The longest text Short returns. AppendShort may run past it, and Short then keeps 57 characters
// and adds three dots.
constexpr size_t kQuoteLength = 60;

// Writes the start of a value for a message: only as much as is shown, and no deeper than a few levels, so a
// huge or deeply nested value costs nothing (a full dump of 100,000 nested arrays overflows the stack).
void AppendShort(const json& j, std::string& out, int depth) {
    if (out.size() > kQuoteLength) return;
    if (j.is_array() || j.is_object()) {
        const bool array = j.is_array();
        // Depth counts from 0, so four levels are opened and the fifth is abbreviated: [[[[[1]]]]]
        // is shown as [[[[[...]]]]].
        if (depth >= 4) {
            out += array ? "[...]" : "{...}";
            return;
        }
        out += array ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() <= kQuoteLength; ++it) {
            if (!first) out += ',';
            first = false;
            if (!array) out += json(it.key()).dump() + ':';
            AppendShort(*it, out, depth + 1);
        }
        out += array ? ']' : '}';
        return;
    }
    // Only scalars get here, so dump does not recurse. A long string is still written out in full
    // and is cut by Short.
    out += j.dump();
}

std::string Short(const json& j) {
    std::string s;
    AppendShort(j, s, 0);
    return s.size() > kQuoteLength ? s.substr(0, kQuoteLength - 3) + "..." : s;
}

// A whole number held by a JSON value, as written (an integer, or a float with no fraction), if it fits.
std::optional<int64_t> WholeNumber(const json& j) {
    // Unsigned values are tested first because is_number_integer is true for them as well. One
    // above INT64_MAX would turn negative in the signed read, so it gives no result instead.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The limit of 9.2e18 lies just below 2^63 (about 9.223e18), which keeps the cast in
        // range. Writing the test as a negated range also turns away NaN. So 3.0 gives 3, while
        // 3.5 and 1e19 give nothing.
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != std::floor(d)) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

bool FitsInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

class Loader;

// Fills reflected fields from one JSON object, or from one array element. A key that is absent
// leaves the field's current value alone, which is how defaults survive and how an override
// changes only the fields it names. The reader keeps references to the loader and the node, so it
// must not outlive either.
class JsonReader final : public FieldVisitor, public FieldPresence {
public:
    JsonReader(Loader& loader, const json& node, std::string objectId, std::string path, bool element)
        : m_Loader(loader), m_Node(node), m_ObjectId(std::move(objectId)), m_Path(std::move(path)), m_Element(element) {}

    // Asking does not mark the key as taken, so a key that is only queried here is still reported
    // by CheckUnknown.
    bool Has(std::string_view field) const override {
        return m_Node.is_object() && m_Node.contains(std::string(field));
    }
    // Keys of this node that no field took.
    void CheckUnknown(const std::set<std::string>& reserved) const;

    void Visit(std::string_view name, bool& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_boolean()) Fail(name, "expected true or false, got " + Short(*j));
            v = j->get<bool>();
        }
    }
    void Visit(std::string_view name, int& v) override {
        if (const json* j = Get(name)) {
            // A float without a fraction counts as an integer, so 3.0 is read as 3. A whole number
            // such as 2147483648 passes this step and is refused by the range test after it.
            const std::optional<int64_t> n = WholeNumber(*j);
            if (!n) Fail(name, "expected an integer, got " + Short(*j));
            if (!FitsInt(*n)) Fail(name, "integer " + Short(*j) + " is outside -2147483648..2147483647");
            v = static_cast<int>(*n);
        }
    }
    void Visit(std::string_view name, float& v) override {
        if (const json* j = Get(name)) v = Float(name, *j);
    }
    void Visit(std::string_view name, double& v) override {
        if (const json* j = Get(name)) v = Number(name, *j);
    }
    void Visit(std::string_view name, std::string& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_string()) Fail(name, "expected a string, got " + Short(*j));
            v = j->get<std::string>();
        }
    }
    void Visit(std::string_view name, Vec2& v) override {
        if (const json* j = Get(name)) {
            auto n = Numbers(name, *j, 2, 2);
            v = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        }
    }
    void Visit(std::string_view name, Vec3& v) override {
        if (const json* j = Get(name)) {
            auto n = Numbers(name, *j, 3, 3);
            v = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
        }
    }
    void Visit(std::string_view name, Quat& v) override {
        if (const json* j = Get(name)) v = ReadRotation(name, *j);
    }
    void Visit(std::string_view name, Color& v) override {
        if (const json* j = Get(name)) v = ReadColor(name, *j);
    }
    // Takes a name, compared exactly and with case, or an index into the list of names. Unlike an
    // int field, an index must be written as an integer: 1.0 is refused.
    void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) override {
        const json* j = Get(name);
        if (!j) return;
        if (j->is_string()) {
            const std::string s = j->get<std::string>();
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == s) {
                    value = static_cast<int>(i);
                    return;
                }
            }
            std::string options;
            for (auto n : names) options += (options.empty() ? "" : ", ") + std::string(n);
            Fail(name, "unknown value \"" + s + "\" (expected one of " + options + ")");
        }
        if (j->is_number_integer()) {
            const std::optional<int64_t> i = WholeNumber(*j);
            if (!i || *i < 0 || *i >= static_cast<int64_t>(names.size())) {
                Fail(name, "value " + Short(*j) + " is out of range 0.." + std::to_string(names.size() - 1));
            }
            value = static_cast<int>(*i);
            return;
        }
        Fail(name, "expected a name or an index, got " + Short(*j));
    }
    void VisitRef(std::string_view name, RefField ref) override;
    void VisitStruct(std::string_view name, StructField s) override {
        const json* j = Get(name);
        if (!j) return;
        if (!j->is_object()) Fail(name, "expected an object, got " + Short(*j));
        // The nested reader keeps its own set of seen keys, so the struct checks its leftovers
        // itself, right after its fields were read. No key is reserved at this level.
        JsonReader sub(m_Loader, *j, m_ObjectId, Join(name), false);
        s.reflect(s.target, sub);
        sub.CheckUnknown({});
    }
    void VisitArray(std::string_view name, ArrayField a) override {
        const json* j = Get(name);
        if (!j) return;
        if (!j->is_array()) Fail(name, "expected an array, got " + Short(*j));
        // The array takes the length of the JSON list, so existing elements beyond it are dropped
        // rather than merged. Resizing must come first, since visitElement needs the element to
        // exist.
        a.resize(a.target, j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            // The index becomes part of the path used in messages. For a field "points" of type T,
            // the third element is "T.points[2]", and a bad "x" inside it is reported as
            // "T.points[2].x".
            JsonReader elem(m_Loader, (*j)[i], m_ObjectId, Join(name) + "[" + std::to_string(i) + "]", true);
            a.visitElement(a.target, i, elem);
        }
    }

    [[noreturn]] void Fail(std::string_view name, const std::string& message) const;

private:
    const json* Get(std::string_view name) {
        // An array element has no key of its own: the node itself is the value, so the name is
        // ignored. Otherwise the name is marked as seen even when the key is missing.
        if (m_Element) return &m_Node;
        m_Seen.insert(std::string(name));
        auto it = m_Node.find(std::string(name));
        return it == m_Node.end() ? nullptr : &*it;
    }
    std::string Join(std::string_view name) const {
        if (name.empty()) return m_Path;
        return m_Path.empty() ? std::string(name) : m_Path + "." + std::string(name);
    }
    double Number(std::string_view name, const json& j) const {
        if (!j.is_number()) Fail(name, "expected a number, got " + Short(j));
        return j.get<double>();
    }
    // Fields are 32-bit floats: a number beyond their range would become infinite.
    float Float(std::string_view name, const json& j) const {
        const double d = Number(name, j);
        // The negated comparison also refuses NaN, which a plain "greater than" test would let
        // through.
        if (!(std::fabs(d) <= static_cast<double>(FLT_MAX)))
            Fail(name, "number " + Short(j) + " is too large");
        return static_cast<float>(d);
    }
    std::vector<double> Numbers(std::string_view name, const json& j, size_t minN, size_t maxN) const {
        if (!j.is_array() || j.size() < minN || j.size() > maxN) {
            Fail(name, "expected an array of " + std::to_string(minN) +
                           (minN == maxN ? "" : " to " + std::to_string(maxN)) + " numbers, got " + Short(j));
        }
        std::vector<double> out;
        for (const json& e : j) {
            if (!e.is_number()) Fail(name, "expected numbers, got " + Short(j));
            // Float checks the range here, so callers can narrow the returned doubles to float
            // without reaching infinity.
            out.push_back(Float(name, e));
        }
        return out;
    }

public:
    // The count decides the meaning: three numbers are Euler angles, four are the quaternion's
    // components in the order Quat declares them. A quaternion need not have unit length in the
    // file, since it is normalised here, but one shorter than about 1e-6 has no usable direction
    // and is refused.
    Quat ReadRotation(std::string_view name, const json& j) const {
        auto n = Numbers(name, j, 3, 4);
        if (n.size() == 3) {
            return Quat::Euler(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
        }
        Quat q{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), static_cast<float>(n[3])};
        if (q.Dot(q) < 1e-12f) Fail(name, "a zero quaternion is not a rotation");
        return q.Normalized();
    }
    Color ReadColor(std::string_view name, const json& j) const {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            unsigned v = 0;
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && std::sscanf(s.c_str() + 1, "%x", &v) == 1) {
                // Six digits are moved up to make room for an opaque alpha, so both lengths unpack
                // alike. "#ff8000" becomes 0xff8000ff, which gives 1, about 0.502, 0 and 1.
                if (s.size() == 7) v = (v << 8) | 0xFFu;
                return {static_cast<float>((v >> 24) & 0xFF) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
            }
            Fail(name, "expected a colour \"#rrggbb\" or [r, g, b, a], got " + Short(j));
        }
        auto n = Numbers(name, j, 3, 4);
        // Channels in an array are taken as written, with no scaling or clamping to 0..1, and a
        // missing fourth one means opaque.
        return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                n.size() == 4 ? static_cast<float>(n[3]) : 1.0f};
    }

private:
    Loader& m_Loader;
    const json& m_Node;
    std::string m_ObjectId;
    std::string m_Path;
    bool m_Element;
    std::set<std::string> m_Seen;
};

// Holds the state of a single load: the id table, the pending references and the templates read so
// far. The parsed JSON passed to Load has to stay alive and unchanged until Load returns, because
// entries and references are kept as pointers into it.
class Loader {
public:
    Loader(std::string file, Scene& scene, const SceneFileOptions& options)
        : m_File(std::move(file)), m_Scene(scene), m_Options(options) {}

    // Builds messages such as: level.json: object "door" field "position": expected numbers. The
    // object and field parts are left out when empty.
    [[noreturn]] void Fail(const std::string& objectId, std::string_view field, const std::string& message) const {
        std::string where = m_File;
        if (!objectId.empty()) where += ": object \"" + objectId + "\"";
        if (!field.empty()) where += " field \"" + std::string(field) + "\"";
        throw LoadError(where + ": " + message);
    }

    void Load(const json& root) {
        if (!root.is_object()) Fail("", "", "the file must hold a JSON object with \"name\" and \"objects\"");
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (it.key() != "name" && it.key() != "objects") Fail("", it.key(), "unknown top-level key");
        }
        // ReadSceneText has already used the name for the scene; here only a wrong type is
        // reported.
        if (root.contains("name") && !root["name"].is_string()) Fail("", "name", "expected a string");
        if (!root.contains("objects") || !root["objects"].is_array()) Fail("", "objects", "expected an array of objects");
        BuildObjects(root["objects"], "", nullptr);
        ResolveRefs();
    }

    // A reference met while reading, kept until all the ids are known. The scope is stored with it
    // because m_Scope has moved on by the time ResolveRefs looks the id up.
    struct PendingRef {
        RefField field;
        const json* value;
        std::string scope;
        std::string objectId;
        std::string fieldPath;
    };
    void AddRef(PendingRef r) { m_Refs.push_back(std::move(r)); }
    const std::string& Scope() const { return m_Scope; }

private:
    // Creates the objects of one list (a scene's or a template's); ids are prefixed with `scope`.
    // Returns the roots created, in order.
    std::vector<SceneObject*> BuildObjects(const json& objects, const std::string& scope, SceneObject* rootParent) {
        // Expanding a template calls this method again between two entries of the outer list, so
        // the scope is put back at the end. AddComponent and FindObject read m_Scope and would
        // otherwise use the template's.
        const std::string savedScope = m_Scope;
        m_Scope = scope;
        struct Made {
            SceneObject* object;
            const json* entry;
            std::string id;
        };
        std::vector<Made> made;
        std::vector<SceneObject*> roots;
        // Pass 1: objects (templates expand here).
        for (size_t i = 0; i < objects.size(); ++i) {
            const json& e = objects[i];
            // An entry without an id is known by its position, the third one as "#2". That id is
            // registered like a written one and also serves as the object's name if none is given.
            std::string id = "#" + std::to_string(i);
            if (!e.is_object()) Fail(id, "", "each object must be a JSON object");
            if (e.contains("id")) {
                if (!e["id"].is_string() || e["id"].get<std::string>().empty()) Fail(id, "id", "expected a non-empty string");
                id = e["id"].get<std::string>();
            }
            SceneObject* o = nullptr;
            if (e.contains("template")) {
                o = ExpandTemplate(e, id);
            } else {
                std::string name = id;
                if (e.contains("name")) {
                    if (!e["name"].is_string()) Fail(id, "name", "expected a string");
                    name = e["name"].get<std::string>();
                }
                o = m_Scene.CreateObject(name, nullptr, true);
            }
            // For a template entry this replaces the file id the root got inside the template.
            // Both ids stay in the table, so with an entry "door" and a template root "body",
            // "door/body" and "door" find the same object.
            o->SetFileId(scope + id);
            Register(scope + id, o, id);
            made.push_back({o, &e, id});
        }
        // Pass 2: properties and parents.
        for (Made& m : made) ApplyObjectProperties(*m.object, *m.entry, m.id);
        for (Made& m : made) {
            const json& e = *m.entry;
            SceneObject* parent = rootParent;
            // A null parent means the same as no parent. Such objects go under rootParent, if
            // there is one, and count as roots even then.
            const bool topLevel = !(e.contains("parent") && !e["parent"].is_null());
            if (!topLevel) {
                if (!e["parent"].is_string()) Fail(m.id, "parent", "expected an object id");
                const std::string pid = e["parent"].get<std::string>();
                // The id may also belong to an outer scope. FindObject returns null for a
                // component's id, so that ends in the same error as an unknown id.
                parent = FindObject(pid);
                if (!parent) Fail(m.id, "parent", "no object has the id \"" + pid + "\"");
                // Only an object that already has children can be above its parent (as in SetParent).
                const bool mayBeAbove = parent == m.object || !m.object->GetChildren().empty();
                // An object naming itself as parent has no children yet, hence the separate test
                // for it. With A under B and B under A, A is attached first; when B's turn comes
                // it has a child, and the walk from A upwards reaches B. Without this check the
                // hierarchy would close into a loop.
                for (SceneObject* p = mayBeAbove ? parent : nullptr; p; p = p->GetParent()) {
                    if (p == m.object) Fail(m.id, "parent", "\"" + pid + "\" is inside this object (a cycle)");
                }
            }
            if (parent) m.object->SetParent(parent, false);
            if (topLevel) roots.push_back(m.object);
        }
        // Pass 3: colliders and components.
        for (Made& m : made) {
            const json& e = *m.entry;
            if (e.contains("colliders")) {
                if (!e["colliders"].is_array()) Fail(m.id, "colliders", "expected an array");
                for (size_t i = 0; i < e["colliders"].size(); ++i) {
                    // A collider may leave out its type, since this default stands in for it.
                    // Entries under "components" pass an empty default and have to name theirs.
                    AddComponent(*m.object, e["colliders"][i], m.id, "colliders[" + std::to_string(i) + "]", "Collider");
                }
            }
            if (e.contains("components")) {
                if (!e["components"].is_array()) Fail(m.id, "components", "expected an array");
                for (size_t i = 0; i < e["components"].size(); ++i) {
                    AddComponent(*m.object, e["components"][i], m.id, "components[" + std::to_string(i) + "]", "");
                }
            }
            if (e.contains("overrides")) ApplyOverrides(*m.object, e["overrides"], m.id);
        }
        m_Scope = savedScope;
        return roots;
    }

    void ApplyObjectProperties(SceneObject& o, const json& e, const std::string& id) {
        // Lists the keys that the other passes handle as well, so a new object key must be added
        // here or files using it are refused.
        static const std::set<std::string> kKeys = {"id",       "name",  "tag",       "layer",      "active",
                                                    "parent",   "position", "rotation", "scale",      "colliders",
                                                    "components", "template", "overrides", "persistent"};
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!kKeys.count(it.key())) Fail(id, it.key(), "unknown object key");
        }
        JsonReader r(*this, e, id, "", false);
        if (e.contains("tag")) {
            if (!e["tag"].is_string()) Fail(id, "tag", "expected a string");
            o.SetTag(e["tag"].get<std::string>());
        }
        if (e.contains("layer")) {
            const json& l = e["layer"];
            int layer = -1;
            if (l.is_string()) {
                layer = Layers::NameToLayer(l.get<std::string>());
                if (layer < 0) Fail(id, "layer", "no layer is named \"" + l.get<std::string>() + "\"");
            } else if (l.is_number_integer()) {
                const std::optional<int64_t> n = WholeNumber(l);
                if (!n || *n < 0 || *n >= kLayerCount)
                    Fail(id, "layer", "layer " + Short(l) + " is outside 0..31");
                layer = static_cast<int>(*n);
            } else {
                Fail(id, "layer", "expected a layer name or number, got " + Short(l));
            }
            o.SetLayer(layer);
        }
        if (e.contains("active")) {
            if (!e["active"].is_boolean()) Fail(id, "active", "expected true or false");
            o.SetActive(e["active"].get<bool>());
        }
        if (e.contains("persistent")) {
            if (!e["persistent"].is_boolean()) Fail(id, "persistent", "expected true or false");
            o.SetPersistent(e["persistent"].get<bool>());
        }
        // Starting from the current values matters for template entries: a position, rotation or
        // scale that the entry leaves out keeps what the template's root had.
        Vec3 p = o.GetLocalPosition();
        Quat q = o.GetLocalRotation();
        Vec3 s = o.GetLocalScale();
        r.Field("position", p);
        if (e.contains("rotation")) q = r.ReadRotation("rotation", e["rotation"]);
        r.Field("scale", s);
        // Both vectors are checked before either is applied, and scale is held to the same limit
        // as position.
        if (!InsideWorldBounds(p)) Fail(id, "position", OutsideWorld(p));
        if (!InsideWorldBounds(s)) Fail(id, "scale", OutsideWorld(s));
        o.SetLocalPose(p, q);
        o.SetLocalScale(s);
    }

    static std::string OutsideWorld(Vec3 v) {
        return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
               "] is outside the world's reach of " + std::to_string(static_cast<int>(kMaxWorldCoordinate)) +
               " units";
    }

    // The type, the id, the enabled flag and the component's own fields sit side by side in one
    // JSON object. The component is attached before its fields are read, and the object owns it
    // from then on; raw is just a view of it.
    void AddComponent(SceneObject& o, const json& c, const std::string& objectId, const std::string& where,
                      const std::string& defaultType) {
        if (!c.is_object()) Fail(objectId, where, "expected a component object");
        std::string type = defaultType;
        if (c.contains("type")) {
            if (!c["type"].is_string()) Fail(objectId, where + ".type", "expected a type name");
            type = c["type"].get<std::string>();
        }
        if (type.empty()) Fail(objectId, where + ".type", "missing component type");
        const ComponentTypeInfo* info = ComponentRegistry::Get().Find(type);
        if (!info || !info->create) Fail(objectId, where + ".type", "unknown component type \"" + type + "\"");
        std::unique_ptr<Component> comp = info->create();
        Component* raw = o.AttachComponentUninitialised(std::move(comp));
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) Fail(objectId, where + ".enabled", "expected true or false");
            raw->SetEnabled(c["enabled"].get<bool>());
        }
        if (c.contains("id")) {
            if (!c["id"].is_string()) Fail(objectId, where + ".id", "expected a string");
            // Components share one id table with objects, so within a scope a component may not
            // reuse an object's id.
            Register(m_Scope + c["id"].get<std::string>(), raw, c["id"].get<std::string>());
        }
        ReadFields(*raw, c, objectId, type);
    }

    void ReadFields(Component& comp, const json& c, const std::string& objectId, const std::string& type) {
        JsonReader r(*this, c, objectId, type, false);
        comp.Reflect(r);
        // Must follow Reflect, which marks the keys it asks for; earlier, each field would look
        // unknown. The reserved keys are those the callers deal with themselves.
        r.CheckUnknown({"type", "id", "enabled"});
        // Runs once the plain fields are set, but before ResolveRefs: references read from the
        // file are not filled in yet and must not be followed from this hook.
        comp.OnLoadedFromData(r);
    }

    void ApplyOverrides(SceneObject& o, const json& overrides, const std::string& objectId) {
        if (!overrides.is_array()) Fail(objectId, "overrides", "expected an array of {\"type\", fields...}");
        for (const json& ov : overrides) {
            if (!ov.is_object() || !ov.contains("type") || !ov["type"].is_string()) {
                Fail(objectId, "overrides", "each override needs a \"type\"");
            }
            const std::string type = ov["type"].get<std::string>();
            Component* target = nullptr;
            for (const auto& comp : o.GetAllComponents()) {
                // The registered name must match exactly, and the first match is taken. If the
                // object has two components of one type, an override reaches only the first.
                if (ComponentRegistry::Get().NameOf(*comp) == type) {
                    target = comp.get();
                    break;
                }
            }
            if (!target) Fail(objectId, "overrides", "the template root has no \"" + type + "\" component");
            // Accepted like a component's own "enabled", so it must take effect too.
            if (ov.contains("enabled")) {
                if (!ov["enabled"].is_boolean())
                    Fail(objectId, "overrides." + type + ".enabled", "expected true or false");
                target->SetEnabled(ov["enabled"].get<bool>());
            }
            ReadFields(*target, ov, objectId, type);
        }
    }

    // Each template file is parsed once per load and kept under its name. The returned reference
    // stays valid while nested templates add entries, because std::map does not move its elements;
    // BuildObjects and the pending references depend on that.
    const json& TemplateJson(const std::string& name, const std::string& objectId) {
        auto it = m_TemplateCache.find(name);
        if (it != m_TemplateCache.end()) return it->second;
        if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
            Fail(objectId, "template", "bad template name \"" + name + "\"");
        }
        const std::string path = m_Options.templateDirectory + "/" + name + ".json";
        std::error_code ec;
        // The error_code overload reports failure by returning false instead of throwing, so a
        // path that cannot be queried is treated as a missing file.
        if (!std::filesystem::exists(path, ec)) Fail(objectId, "template", "no template file " + path);
        std::string text, readError;
        if (!ReadRegularFile(path, text, readError)) Fail(objectId, "template", readError);
        json j;
        try {
            j = json::parse(text);
        } catch (const json::exception& e) {
            // Syntax errors, and numbers beyond a double's range (1e400).
            Fail(objectId, "template", path + ": " + e.what());
        }
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array() || j["objects"].empty()) {
            Fail(objectId, "template", path + " must hold {\"objects\": [...]} with at least one object");
        }
        return m_TemplateCache.emplace(name, std::move(j)).first->second;
    }

    // Places a copy of a template file's objects; its first root stands for this entry.
    SceneObject* ExpandTemplate(const json& e, const std::string& id) {
        if (!e["template"].is_string()) Fail(id, "template", "expected a template name");
        const std::string name = e["template"].get<std::string>();
        // A template that contains itself would recurse without end, so the ninth level is
        // refused. The counter is not restored when something throws, which does no harm as the
        // whole load is given up.
        if (++m_TemplateDepth > 8) Fail(id, "template", "templates nest too deeply (a template uses itself?)");
        const json& t = TemplateJson(name, id);
        // Each entry gets its own copy, with ids kept apart by the entry's id. An entry "door" in
        // the scene builds its objects under "door/", and a template entry "lamp" inside it under
        // "door/lamp/".
        std::vector<SceneObject*> roots = BuildObjects(t["objects"], m_Scope + id + "/", nullptr);
        --m_TemplateDepth;
        if (roots.size() != 1) Fail(id, "template", "template \"" + name + "\" must have exactly one root object");
        SceneObject* root = roots[0];
        if (e.contains("name")) {
            if (!e["name"].is_string()) Fail(id, "name", "expected a string");
            root->SetName(e["name"].get<std::string>());
        }
        return root;
    }

    // {"template": "name"} as a field value: the template lives once, inactive, for spawning copies.
    SceneObject* TemplateObject(const std::string& name, const std::string& objectId) {
        auto it = m_TemplateObjects.find(name);
        if (it != m_TemplateObjects.end()) return it->second;
        if (!m_TemplateHolder) {
            m_TemplateHolder = m_Scene.CreateObject("Templates", nullptr, false);
        }
        const json& t = TemplateJson(name, objectId);
        const std::string savedScope = m_Scope;
        if (++m_TemplateDepth > 8) Fail(objectId, "template", "templates nest too deeply");
        std::vector<SceneObject*> roots = BuildObjects(t["objects"], "template:" + name + "/", m_TemplateHolder);
        --m_TemplateDepth;
        m_Scope = savedScope;
        if (roots.size() != 1) Fail(objectId, "template", "template \"" + name + "\" must have exactly one root object");
        SceneObject* root = roots[0];
        // Stored before the references inside the template are resolved. A template with a field
        // naming that same template thus finds this object on the later lookup, and the loop in
        // ResolveRefs comes to an end.
        m_TemplateObjects[name] = root;
        return root;
    }

    void Register(const std::string& fullId, Trackable* target, const std::string& shownId) {
        // emplace leaves an existing entry untouched and reports it, so a duplicate stops the load
        // instead of replacing the first. The message shows the id as written in the file, without
        // its scope.
        if (!m_Ids.emplace(fullId, target).second) Fail(shownId, "id", "duplicate id \"" + shownId + "\"");
    }

    SceneObject* FindObject(const std::string& id) const {
        Trackable* t = Lookup(m_Scope, id);
        return dynamic_cast<SceneObject*>(t);
    }

    // From scope "door/lamp/", the id "bulb" is tried as "door/lamp/bulb", then "door/bulb", then
    // "bulb". Since the id is simply appended, the scene can also reach into a template by writing
    // "door/bulb".
    Trackable* Lookup(const std::string& scope, const std::string& id) const {
        // Inside a template, its own ids come first; then outer scopes, then the scene's.
        std::string s = scope;
        while (true) {
            auto it = m_Ids.find(s + id);
            if (it != m_Ids.end()) return it->second;
            if (s.empty()) return nullptr;
            // A scope that is not empty ends in a slash, so the search starts one character before
            // it. "door/lamp/" is cut to "door/", and "door/" to the empty scope of the scene.
            const size_t cut = s.find_last_of('/', s.size() - 2);
            s = cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
        }
    }

    void ResolveRefs() {
        // Template objects reached from references may add more references: index loop.
        for (size_t i = 0; i < m_Refs.size(); ++i) {
            // Taken by value on purpose: TemplateObject can append to m_Refs, and a reference into
            // the vector would dangle once it grows.
            PendingRef r = m_Refs[i];
            const json& v = *r.value;
            Trackable* target = nullptr;
            if (v.contains("template")) {
                if (!v["template"].is_string()) Fail(r.objectId, r.fieldPath, "expected a template name");
                target = TemplateObject(v["template"].get<std::string>(), r.objectId);
            } else {
                if (!v["ref"].is_string()) Fail(r.objectId, r.fieldPath, "\"ref\" must be an id string");
                const std::string id = v["ref"].get<std::string>();
                target = Lookup(r.scope, id);
                if (!target) Fail(r.objectId, r.fieldPath, "dangling reference: no object or component has the id \"" + id + "\"");
            }
            auto* object = dynamic_cast<SceneObject*>(target);
            auto* component = dynamic_cast<Component*>(target);
            if (!r.field.toComponent) {
                // A field that wants an object also accepts a component's id and then takes the
                // object that component sits on.
                if (component) object = &component->GetSceneObject();
                *r.field.handle = object->GetHandle();
                continue;
            }
            if (v.contains("component")) {
                if (!v["component"].is_string()) Fail(r.objectId, r.fieldPath, "\"component\" must be a type name");
                const std::string type = v["component"].get<std::string>();
                // A named component type starts a new search on the object, even if the id already
                // belonged to a component. A match must be of the named type and also be accepted
                // by the field.
                if (!object) object = &component->GetSceneObject();
                component = nullptr;
                const ComponentTypeInfo* info = ComponentRegistry::Get().Find(type);
                if (!info) Fail(r.objectId, r.fieldPath, "unknown component type \"" + type + "\"");
                for (const auto& c : object->GetAllComponents()) {
                    if (info->isInstance && info->isInstance(*c) && r.field.accepts(*c)) {
                        component = c.get();
                        break;
                    }
                }
                if (!component) {
                    Fail(r.objectId, r.fieldPath, "object \"" + object->GetFileId() + "\" has no fitting \"" + type + "\" component");
                }
            } else if (!component) {
                // Only an object was given, so the field itself looks for a fitting component on
                // it. When the id names a component directly, nothing is searched and the
                // component only has to be accepted.
                component = dynamic_cast<Component*>(r.field.findOnObject(*object));
                if (!component) {
                    Fail(r.objectId, r.fieldPath, "object \"" + object->GetFileId() + "\" has no component of the type this field needs");
                }
            } else if (!r.field.accepts(*component)) {
                Fail(r.objectId, r.fieldPath, "the referenced component is not of the type this field needs");
            }
            *r.field.handle = component->GetHandle();
        }
    }

    std::string m_File;
    Scene& m_Scene;
    const SceneFileOptions& m_Options;
    std::string m_Scope;
    // Scoped ids to objects and components alike. The pointers do not own their targets, which
    // belong to the scene being built.
    std::map<std::string, Trackable*> m_Ids;
    std::vector<PendingRef> m_Refs;
    std::map<std::string, json> m_TemplateCache;
    std::map<std::string, SceneObject*> m_TemplateObjects;
    SceneObject* m_TemplateHolder = nullptr;
    int m_TemplateDepth = 0;

    friend class JsonReader;
};

void JsonReader::Fail(std::string_view name, const std::string& message) const {
    std::string field = m_Path;
    if (!name.empty()) field = field.empty() ? std::string(name) : field + "." + std::string(name);
    m_Loader.Fail(m_ObjectId, field, message);
}

void JsonReader::CheckUnknown(const std::set<std::string>& reserved) const {
    // An element reader's node is the value itself, so there are no keys to compare. A struct
    // inside an element gets its own reader, which does the check.
    if (m_Element || !m_Node.is_object()) return;
    for (auto it = m_Node.begin(); it != m_Node.end(); ++it) {
        if (!m_Seen.count(it.key()) && !reserved.count(it.key())) Fail(it.key(), "unknown field");
    }
}

// Null clears the handle at once, while a real reference is queued because its target may not
// exist yet. The shape is checked here since ResolveRefs indexes a const json with "ref", which
// requires the key to be present.
void JsonReader::VisitRef(std::string_view name, RefField ref) {
    const json* j = Get(name);
    if (!j) return;
    if (j->is_null()) {
        *ref.handle = {};
        return;
    }
    if (!j->is_object() || !(j->contains("ref") || j->contains("template"))) {
        Fail(name, "expected a reference {\"ref\": \"id\"} or {\"template\": \"name\"}, got " + Short(*j));
    }
    m_Loader.AddRef({ref, j, m_Loader.Scope(), m_ObjectId, Join(name)});
}

}  // namespace

std::unique_ptr<Scene> ReadSceneText(Engine& engine, const std::string& text, const std::string& sourceName,
                                     int buildIndex, std::string& error, const SceneFileOptions& options) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers beyond a double's range (1e400).
        error = sourceName + ": syntax error: " + e.what();
        return nullptr;
    }
    std::string name = sourceName;
    // The scene needs its name at construction, before Load has checked anything. A name of the
    // wrong type falls back to the source name here and is reported by Load.
    if (root.is_object() && root.contains("name") && root["name"].is_string()) name = root["name"].get<std::string>();
    auto scene = std::make_unique<Scene>(engine, name, buildIndex);
    scene->SetFilePath(sourceName);
    try {
        Loader loader(sourceName, *scene, options);
        loader.Load(root);
    } catch (const LoadError& e) {
        error = e.what();
        // Nothing of the half-built scene ran a hook; free it quietly.
        return nullptr;
    }
    return scene;
}

// The path doubles as the source name: it opens error messages, becomes the scene's file path, and
// is the scene's name if the file gives none.
std::unique_ptr<Scene> ReadSceneFile(Engine& engine, const std::string& path, int buildIndex,
                                     std::string& error, const SceneFileOptions& options) {
    std::string text;
    if (!ReadRegularFile(path, text, error)) return nullptr;
    return ReadSceneText(engine, text, path, buildIndex, error, options);
}

void UseSceneFiles(Engine& engine, SceneFileOptions options) {
    // The options are moved into the callback, so they live as long as the callback does. Loader
    // keeps only a reference to them, which is enough because it exists just for one call.
    engine.SetSceneFileLoader([options = std::move(options)](Engine& e, const std::string& path,
                                                             int buildIndex, std::string& error) {
        return ReadSceneFile(e, path, buildIndex, error, options);
    });
}

}  // namespace velmar
