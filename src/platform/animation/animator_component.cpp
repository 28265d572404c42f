/*
 * Ties the state machine to a scene object. OnLink looks up the named controller, OnFrame drives
 * the machine with the engine's frame time, and the machine calls back into the private binding
 * methods. Those write to the transform, the renderers or whichever component accepts the
 * property, and pass events to registered component methods. A property or event that nobody takes
 * is logged and playback continues.
 */
#include "platform/animation/animator_component.hpp"

#include "platform/animation/controller_library.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The pointer leads into the caller's vector, so a write through it changes that copy and not yet
// the object. Letters other than x, y and z give null.
float* Axis(Vec3& v, char axis) {
    switch (axis) {
        case 'x':
            return &v.x;
        case 'y':
            return &v.y;
        case 'z':
            return &v.z;
        default:
            return nullptr;
    }
}

float* Channel(Color& c, char ch) {
    switch (ch) {
        case 'r':
            return &c.r;
        case 'g':
            return &c.g;
        case 'b':
            return &c.b;
        case 'a':
            return &c.a;
        default:
            return nullptr;
    }
}

// "localPosition.x" -> ("localPosition", 'x').
bool Split(std::string_view property, std::string_view& name, char& part) {
    // Splits at the last dot and wants exactly one character after it: in "color.a" the dot is at
    // 5 and the size is 7. A name such as "offset" fails here and is offered whole to the
    // components.
    const size_t dot = property.rfind('.');
    if (dot == std::string_view::npos || dot + 2 != property.size()) return false;
    name = property.substr(0, dot);
    part = property[dot + 1];
    return true;
}

}  // namespace

void Animator::Reflect(FieldVisitor& v) {
    v.Field("m_Controller", m_Controller);
    v.Field("m_Speed", m_Speed);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Bound here as well as in OnLink, so a controller supplied by code has a target even if Play
    // is called before linking.
    m_Machine.SetBinding(this);
    m_Machine.SetController(std::move(controller));
}

// At link, so that triggers other components set in their creation hooks are not cleared by a controller
// arriving after them.
void Animator::OnLink() {
    m_Machine.SetBinding(this);
    // A controller supplied through SetController takes precedence over the named one.
    if (m_Controller.empty() || m_Machine.GetController()) return;
    auto controller = GetEngine().Controllers().Controller(m_Controller);
    if (!controller) {
        Log::Error("Animator on \"" + GetSceneObject().GetName() + "\": unknown controller \"" +
                   m_Controller + "\"");
        return;
    }
    m_Machine.SetController(std::move(controller));
}

void Animator::OnFrame() {
    // Copied each frame, so a change to m_Speed takes effect with the next advance. It multiplies
    // the speed of the state itself.
    m_Machine.speed = m_Speed;
    m_Machine.Update(static_cast<float>(GetEngine().GetClock().GetFrameDelta()));
}

bool Animator::SetFloat(std::string_view property, float value) {
    SceneObject& o = GetSceneObject();
    std::string_view name;
    char part = 0;
    if (Split(property, name, part)) {
        if (name == "localPosition" || name == "localScale") {
            // Reads the whole vector, changes one axis and writes it back, so tracks for x and y
            // can run side by side without erasing each other.
            Vec3 v = name == "localPosition" ? o.GetLocalPosition() : o.GetLocalScale();
            float* f = Axis(v, part);
            if (f) {
                *f = value;
                name == "localPosition" ? o.SetLocalPosition(v) : o.SetLocalScale(v);
                return true;
            }
        } else if (name == "localEulerAngles") {
            // The rotation is kept as a quaternion, so a single angle is changed by converting to
            // Euler angles and back.
            Vec3 e = o.GetLocalRotation().EulerAngles();
            if (float* f = Axis(e, part)) {
                *f = value;
                o.SetLocalRotation(Quat::Euler(e.x, e.y, e.z));
                return true;
            }
        } else if (name == "color") {
            // The colour goes to each of the three renderer types the object has; one that accepts
            // it is enough for success.
            bool any = false;
            const auto set = [&](Color& c) {
                if (float* f = Channel(c, part)) {
                    *f = value;
                    any = true;
                }
            };
            if (auto* s = o.GetComponent<SpriteRenderer>()) set(s->m_Color);
            if (auto* m = o.GetComponent<MeshRenderer>()) set(m->m_Color);
            if (auto* t = o.GetComponent<TextLabel>()) set(t->m_Color);
            if (any) return true;
        }
    }
    // Reached by names not known above, and also by known ones with an unfit last letter or no
    // renderer to colour. The first component that accepts the full name ends the search.
    for (const auto& c : o.GetAllComponents()) {
        if (c->IsDestroyed()) continue;
        if (auto* p = dynamic_cast<AnimatedProperties*>(c.get()); p && p->SetAnimatedFloat(property, value))
            return true;
    }
    // Tracks are applied on every frame, so an ordinary error would flood the log. The key joins
    // object and property to keep different failures apart.
    Log::ErrorOnce("anim-prop:" + o.GetName() + ":" + std::string(property),
                   "Animator on \"" + o.GetName() + "\": nothing to animate for property \"" +
                       std::string(property) + "\"");
    return false;
}

void Animator::SetSpriteFrame(int frame) {
    // Without a SpriteRenderer the frame is dropped quietly, unlike a property that finds no
    // target.
    if (auto* s = GetSceneObject().GetComponent<SpriteRenderer>()) s->m_Frame = frame;
}

void Animator::InvokeEvent(std::string_view function, std::string_view argument) {
    ComponentRegistry& registry = ComponentRegistry::Get();
    bool handled = false;
    // Like a message to the object: every component with a method of that name gets it.
    for (const auto& c : GetSceneObject().GetAllComponents()) {
        if (c->IsDestroyed()) continue;
        // typeid on the dereferenced component gives its actual class, not Component, and that is
        // what the registry is asked for.
        const ComponentTypeInfo* info = registry.FindByType(typeid(*c));
        // Checked before Invoke, so that `handled` is set only by a component whose type lists the
        // method.
        if (!info || info->methods.find(function) == info->methods.end()) continue;
        registry.Invoke(*c, function, argument);
        handled = true;
    }
    if (!handled) {
        Log::ErrorOnce("anim-event:" + GetSceneObject().GetName() + ":" + std::string(function),
                       "Animation event \"" + std::string(function) + "\" on \"" +
                           GetSceneObject().GetName() + "\" has no receiver");
    }
}

VELMAR_REGISTER_COMPONENT(Animator);

}  // namespace velmar
