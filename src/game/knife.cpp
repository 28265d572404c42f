#include "game/knife.hpp"

#include "game/prop_parts.hpp"
#include "level/backandforth.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

namespace {
constexpr double kLifetime = 2.0;
// A killed enemy lies there this long before it is removed.
constexpr double kCorpseTime = 2.0;
// A knife thrown to the left takes this scale: the template is drawn mirrored, pointing along its -x.
constexpr Vec3 kLeftScale{5.0f, 5.0f, 5.0f};

// What a knife flies on through: the hero who threw it, ropes and corner triggers.
bool PassesThrough(const SceneObject& o) {
    return o.CompareTag("Player") || o.CompareTag("zipline") || o.CompareTag("wtp");
}
}  // namespace

void Knife::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("characterXScale", characterXScale);
    v.Field("speed", speed);
    v.Field("direction", direction);
}

void Knife::OnFirstStep() {
    if (const SceneObject* thrower = characterXScale.Get()) {
        const float sx = thrower->GetLocalScale().x;
        if (sx > 0.0f) {
            direction = 1;
        } else if (sx < 0.0f) {
            direction = -1;
            GetSceneObject().SetLocalScale(kLeftScale);
        }
    }
    DestroyAfter(*this, GetSceneObject(), kLifetime);
}

void Knife::OnFrame() {
    SceneObject& self = GetSceneObject();
    const float step = static_cast<float>(speed) * static_cast<float>(GetEngine().GetClock().GetFrameDelta());
    const float sense = direction >= 1 ? 1.0f : -1.0f;
    self.SetPosition(self.GetPosition() + self.GetRight() * (step * sense));
}

void Knife::OnEntered(Collider& other) {
    if (m_Spent) return;
    SceneObject& o = other.GetSceneObject();
    // Two knives thrown in quick succession overlap as they leave the hand; they must not end each other.
    if (o.GetComponent<Knife>()) return;
    if (o.CompareTag("enemy")) {
        Log::Info("met");
        if (backandforth* patrol = o.GetComponent<backandforth>(); patrol && !patrol->dead) Kill(o);
    }
    if (PassesThrough(o)) return;
    m_Spent = true;
    GetSceneObject().Destroy();
}

void Knife::Kill(SceneObject& enemy) {
    backandforth& patrol = *enemy.GetComponent<backandforth>();
    patrol.dead = true;
    SetAnimatorTrigger(enemy, "Die");
    PlaySound(enemy);
    if (Collider* body = FindCollider(enemy, ColliderShape::Capsule)) body->SetEnabled(false);
    // The enemy's own patrol runs the removal: the knife is gone at once.
    DestroyAfter(patrol, enemy, kCorpseTime);
}

void Knife::OnTriggerEnter(Collider& other) { OnEntered(other); }

VELMAR_REGISTER_COMPONENT(Knife);

}  // namespace velmar
