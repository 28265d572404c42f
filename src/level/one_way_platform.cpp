/*
 * Keeps a list of the colliders now passing through the platform and holds two things in step with
 * it: the physics world's per-pair ignores and the layer of the solid collider's object. Trigger
 * enter and exit, or direct calls, add and remove entries, and each such change first prunes the
 * ones that are gone. The start layer returns when the list runs empty, so OnLink must have
 * recorded it before the first collider is added.
 */
#include "level/one_way_platform.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The probes' blind layer, by name as level data gives it; the engine's fixed number if renamed.
int IgnoreRaycastLayer() {
    const int layer = Layers::NameToLayer("Ignore Raycast");
    return layer >= 0 ? layer : kIgnoreRaycastLayer;
}

bool IsPresent(const Collider& a_Collider) { return a_Collider.IsActiveAndEnabled(); }

}  // namespace

void OneWayPlatform::OnLink() {
    if (const Collider* platform = m_PlatformCollider.Get())
        m_StartLayer = platform->GetSceneObject().GetLayer();
}

void OneWayPlatform::OnEnable() {
    // The callback captures this, so OnDisable has to remove it, using the id kept here.
    m_LevelStartListener = LevelStartEvent::Shared().AddListener(*this, [this] { ResetStart(); });
}

void OneWayPlatform::OnDisable() {
    LevelStartEvent::Shared().RemoveListener(m_LevelStartListener);
    m_LevelStartListener = 0;
}

bool OneWayPlatform::IsIgnoringCollider(const Collider* a_Collider) const {
    if (!a_Collider) return false;
    // The const_cast only serves to build a reference for the comparison; the collider is not
    // changed.
    const ColliderRef wanted(const_cast<Collider*>(a_Collider));
    return std::find(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), wanted) !=
           m_IgnoredColliders.end();
}

void OneWayPlatform::DisableForObject(Collider* a_Collider) {
    DropGoneColliders();
    Collider* platform = m_PlatformCollider.Get();
    // A collider already listed is not added again, so a trigger enter after a direct call changes
    // nothing and one EnableForObject undoes both.
    if (!platform || !a_Collider || !a_Collider->IsAlive() || !IsPresent(*a_Collider) ||
        IsIgnoringCollider(a_Collider))
        return;
    SetPlatformLayer(IgnoreRaycastLayer());
    GetEngine().Physics().IgnoreCollision(*platform, *a_Collider, true);
    m_IgnoredColliders.emplace_back(a_Collider);
}

void OneWayPlatform::EnableForObject(Collider* a_Collider) {
    DropGoneColliders();
    // Also ends the exit of a collider that the prune above has just dropped.
    if (!a_Collider || !a_Collider->IsAlive() || !IsIgnoringCollider(a_Collider)) return;
    if (Collider* platform = m_PlatformCollider.Get())
        GetEngine().Physics().IgnoreCollision(*platform, *a_Collider, false);
    // Must come before the layer check, which looks at whether the list is empty.
    std::erase(m_IgnoredColliders, ColliderRef(a_Collider));
    RestoreLayerIfNobodyPasses();
}

// Releases even colliders still inside the volume, without waiting for their trigger exit.
void OneWayPlatform::ResetStart() {
    Collider* platform = m_PlatformCollider.Get();
    for (const ColliderRef& ref : m_IgnoredColliders) {
        // A destroyed collider took its pair setting with it.
        Collider* other = ref.Get();
        if (platform && other) GetEngine().Physics().IgnoreCollision(*platform, *other, false);
    }
    m_IgnoredColliders.clear();
    SetPlatformLayer(m_StartLayer);
}

void OneWayPlatform::OnFixedStep() { DropGoneColliders(); }

void OneWayPlatform::OnTriggerEnter(Collider& a_Other) { DisableForObject(&a_Other); }

void OneWayPlatform::OnTriggerExit(Collider& a_Other) { EnableForObject(&a_Other); }

void OneWayPlatform::DropGoneColliders() {
    if (m_IgnoredColliders.empty()) return;
    Collider* platform = m_PlatformCollider.Get();
    const size_t before = m_IgnoredColliders.size();
    std::erase_if(m_IgnoredColliders, [&](const ColliderRef& ref) {
        Collider* other = ref.Get();
        if (!other) return true;
        if (IsPresent(*other)) return false;
        // Disabled inside the volume: it will never be seen leaving, so it gets its collision back now.
        if (platform) GetEngine().Physics().IgnoreCollision(*platform, *other, false);
        return true;
    });
    // Touches the layer only if this prune removed something. With two entries of which one is
    // destroyed, the size falls from 2 to 1 and the layer stays; when the other goes too, it
    // reaches 0 and the start layer returns.
    if (m_IgnoredColliders.size() != before) RestoreLayerIfNobodyPasses();
}

void OneWayPlatform::RestoreLayerIfNobodyPasses() {
    if (m_IgnoredColliders.empty()) SetPlatformLayer(m_StartLayer);
}

void OneWayPlatform::SetPlatformLayer(int a_Layer) {
    if (Collider* platform = m_PlatformCollider.Get()) {
        SceneObject& object = platform->GetSceneObject();
        // Skips the call when the layer is already right, as when a second collider starts to
        // pass.
        if (object.GetLayer() != a_Layer) object.SetLayer(a_Layer);
    }
}

void OneWayPlatform::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("m_PlatformCollider", m_PlatformCollider);
    v.Field("m_IgnoredColliders", m_IgnoredColliders);
}

VELMAR_REGISTER_COMPONENT(OneWayPlatform);

}  // namespace velmar
