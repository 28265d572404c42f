/*
 * A trigger enter by an object tagged "Player" goes through OnEntered to Collect, which hides the
 * object, may spawn an effect and hands over to RunAction. RunAction picks the event from
 * CollectibleType, and the events share steps such as the trap door and the turn point. The object
 * is only removed kRemoveDelay later, so m_Collected guards the time in between. A direct call to
 * Collect runs all of this except the pickup sound, which OnEntered plays.
 */
#include "game/simple_collectible_script.hpp"

#include <array>

#include "game/prop_parts.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/registry.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"

namespace velmar {

namespace {
// Indexed by enum value, so the order must match CollectibleTypes: entry 3 is "Type3", whose value
// is 3.
constexpr std::array<std::string_view, 7> kTypeNames = {"NoType", "Type1", "Type2", "Type3",
                                                        "Type4",  "Type5", "Type6"};
constexpr double kRemoveDelay = 1.0;
// A fire put out keeps smouldering this gently.
constexpr float kEmberSpeed = 0.5f;
constexpr float kEmberSize = 0.25f;
}  // namespace

// The span points into a constant with static storage, so callers may keep it.
std::span<const std::string_view> EnumNames(CollectibleTypes) { return kTypeNames; }

void SimpleCollectibleScript::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("CollectibleType", CollectibleType);
    v.Field("rotate", rotate);
    v.Field("rotationSpeed", rotationSpeed);
    v.Field("collectSound", collectSound);
    v.Field("rock", rock);
    v.Field("fireParticles", fireParticles);
    v.Field("collectEffect", collectEffect);
    v.Field("shajara", shajara);
    v.Field("gate", gate);
    v.Field("gateParticle", gateParticle);
    v.Field("worldTurnPoint", worldTurnPoint);
    v.Field("floatie", floatie);
    v.Field("trapDoor", trapDoor);
}

void SimpleCollectibleScript::OnFrame() {
    if (!rotate) return;
    SceneObject& self = GetSceneObject();
    // Scaled by the frame time, so the speed doesn't depend on the frame rate: 90 degrees per
    // second over a 0.02 s frame turns it 1.8 degrees.
    const float degrees = rotationSpeed * static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    // The new turn is multiplied on the left, which applies it about the world's axis and keeps
    // any tilt the object already has.
    self.SetRotation(Quat::AngleAxis(degrees, Vec3::Up()) * self.GetRotation());
}

void SimpleCollectibleScript::OnEntered(SceneObject& other) {
    // Its volume stays while it lingers for a second: a second touch must not collect it again.
    if (m_Collected || !other.CompareTag("Player")) return;
    PlaySound(GetSceneObject());
    Collect();
}

void SimpleCollectibleScript::Collect() {
    // OnEntered checks this too, but Collect can also be called directly.
    if (m_Collected) return;
    // Set before any effect or event runs, so a call that comes back here during them returns at
    // once.
    m_Collected = true;
    SceneObject& self = GetSceneObject();
    if (Collider* sphere = FindCollider(self, ColliderShape::Sphere)) sphere->SetEnabled(false);
    // Its glow goes with it.
    for (MeshRenderer* mesh : self.GetComponents<MeshRenderer>()) mesh->SetEnabled(false);
    for (Light* light : self.GetComponents<Light>()) light->SetEnabled(false);
    // Needs both a template and a non-empty collectSound. The effect goes under the collectible's
    // parent, not the collectible, so it isn't destroyed along with it.
    if (const SceneObject* effect = collectEffect.Get(); effect && !collectSound.empty()) {
        GetScene().Instantiate(*effect, self.GetPosition(), Quat::Identity(), self.GetParent());
    }
    RunAction();
    DestroyAfter(*this, self, kRemoveDelay);
}

void SimpleCollectibleScript::RunAction() {
    // There is no default: a value outside the enum runs no event, though Collect has already
    // hidden the object.
    switch (CollectibleType) {
        case CollectibleTypes::NoType:
            Log::Info("Do NoType Command");
            break;
        case CollectibleTypes::Type1:
            RemoveRock();
            break;
        case CollectibleTypes::Type2:
            PutOutFires();
            break;
        // Type3 and Type6 both fell the tree and open the trap door; they differ in that Type3
        // switches the turn point on and Type6 switches it off.
        case CollectibleTypes::Type3:
            FellTree();
            SetWorldTurnPointActive(true);
            OpenTrapDoor();
            break;
        case CollectibleTypes::Type4:
            MoveFloatie();
            break;
        case CollectibleTypes::Type5:
            OpenGate();
            break;
        case CollectibleTypes::Type6:
            FellTree();
            OpenTrapDoor();
            SetWorldTurnPointActive(false);
            break;
    }
}

void SimpleCollectibleScript::RemoveRock() {
    if (Rigidbody* body = rock.Get()) {
        // No longer kinematic, the body is moved by the physics simulation, which lets the rock
        // fall.
        body->SetKinematic(false);
        // The particles are looked up on the first child of the rock's parent, not on the rock, so
        // the order of children in the scene matters.
        SceneObject* parent = body->GetSceneObject().GetParent();
        PlayParticles(parent ? parent->GetChild(0) : nullptr);
    }
    Log::Info("Remove Rock");
}

void SimpleCollectibleScript::PutOutFires() {
    for (const Ref<SceneObject>& ref : fireParticles) {
        SceneObject* fire = ref.Get();
        // A missing entry skips only itself; the remaining fires are still handled.
        if (!fire) continue;
        if (Collider* box = FindCollider(*fire, ColliderShape::Box)) box->SetEnabled(false);
        if (auto* particles = fire->GetComponent<ParticleSystem>()) {
            // The particle system is turned down, not stopped, while the box collider above is
            // switched off entirely.
            particles->m_StartSpeed = kEmberSpeed;
            particles->m_StartSize = kEmberSize;
        }
    }
}

void SimpleCollectibleScript::FellTree() {
    SceneObject* tree = shajara.Get();
    if (!tree) return;
    SetAnimatorTrigger(*tree, "fall");
    PlayParticles(tree->GetChild(0));
}

void SimpleCollectibleScript::MoveFloatie() {
    SceneObject* platform = floatie.Get();
    if (!platform) return;
    SetAnimatorTrigger(*platform, "move");
    const SceneObject* holder = platform->GetChild(1);
    // The particles sit two levels down, on child 0 of the platform's child 1, so the holder's
    // child count is checked before reaching into it.
    if (holder && holder->GetChildCount() > 0) PlayParticles(holder->GetChild(0));
}

void SimpleCollectibleScript::OpenGate() {
    if (SceneObject* g = gate.Get()) {
        // Made a trigger rather than disabled: it stops blocking but can still report overlaps.
        // OpenTrapDoor disables its box instead.
        if (Collider* box = FindCollider(*g, ColliderShape::Box, true)) box->SetTrigger(true);
    }
    Log::Info("gate open");
    SetWorldTurnPointActive(false);
    // Only looping ends, so the effect runs out its current cycle instead of being cut off.
    if (ParticleSystem* particles = gateParticle.Get()) particles->m_Looping = false;
    OpenTrapDoor();
}

void SimpleCollectibleScript::OpenTrapDoor() {
    SceneObject* door = trapDoor.Get();
    if (!door) return;
    SetAnimatorTrigger(*door, "open");
    if (Collider* box = FindCollider(*door, ColliderShape::Box, true)) box->SetEnabled(false);
}

void SimpleCollectibleScript::SetWorldTurnPointActive(bool active) {
    if (SceneObject* point = worldTurnPoint.Get()) point->SetActive(active);
}

void SimpleCollectibleScript::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(SimpleCollectibleScript);
VELMAR_REGISTER_METHOD(SimpleCollectibleScript, Collect);

}  // namespace velmar
