#include "game/trap_door_demo.hpp"

#include "game/prop_parts.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"

namespace velmar {

namespace {
// Seconds from the hero's step onto the door to its opening, and how long it stays open.
constexpr double kOpenDelay = 0.3;
constexpr double kOpenTime = 2.0;
}  // namespace

void TrapDoorDemo::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("TrapDoorAnim", TrapDoorAnim);
}

void TrapDoorDemo::OnLink() {
    if (!TrapDoorAnim) TrapDoorAnim = GetComponent<Animator>();
}

void TrapDoorDemo::OnDisable() {
    // Its sequence dies with the object's activity: the next entry may start a new one.
    m_Cycling = false;
}

void TrapDoorDemo::OnEntered(SceneObject& other) {
    if (!other.CompareTag("Player") || m_Cycling) return;
    StartSequence(OpenCloseTrap());
}

Sequence TrapDoorDemo::OpenCloseTrap() {
    m_Cycling = true;
    m_Open = false;
    co_await WaitSeconds{kOpenDelay};
    if (!m_Open) {
        if (Animator* animator = TrapDoorAnim.Get()) animator->SetTrigger("open");
        PlaySound(GetSceneObject());
        m_Open = true;
    }
    co_await WaitSeconds{kOpenTime};
    if (Animator* animator = TrapDoorAnim.Get()) animator->SetTrigger("close");
    m_Open = false;
    m_Cycling = false;
}

void TrapDoorDemo::OnTriggerEnter(Collider& other) { OnEntered(other.GetSceneObject()); }

VELMAR_REGISTER_COMPONENT(TrapDoorDemo);

}  // namespace velmar
