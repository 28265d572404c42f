/*
 * Copies a character's ability modules from templates and decides which one, if any, moves the
 * character. Selection before the move picks a module, FixedUpdateCurrentModule runs it, and a
 * second selection after the move prepares the next step. These stages share
 * m_CurrentlyUsedModule, a handle whose module may be destroyed meanwhile, so it is resolved again
 * on each use. Because the second selection can change the running module, the sprite state and
 * name of the one that really moved are kept separately, stamped with the step count.
 * InitAllModules has to come first; until then there are no modules to choose from.
 */
#include "abilities/ability_module_manager.hpp"

#include <climits>
#include <typeinfo>

#include "character/character_controller_base.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// The module component of the copy that corresponds to the template's: the same dynamic type, and the same
// rank among components of that type, so a template object carrying several modules yields the right one.
AbilityModule* FindCorrespondingModule(const AbilityModule& original, const SceneObject& copy) {
    // For the second of two modules of one type, rank ends at 1; the loop over the copy then
    // passes the first match and returns the second. Destroyed components are left out on both
    // sides, so the two counts agree.
    int rank = 0;
    for (const auto& c : original.GetSceneObject().GetAllComponents()) {
        if (c.get() == &original) break;
        if (!c->IsDestroyed() && typeid(*c) == typeid(original)) ++rank;
    }
    for (const auto& c : copy.GetAllComponents()) {
        if (c->IsDestroyed() || typeid(*c) != typeid(original)) continue;
        if (rank-- == 0) return static_cast<AbilityModule*>(c.get());
    }
    return nullptr;
}

}  // namespace

// Replaces any earlier set: the old parent object is destroyed and the list emptied before new
// copies are made. Slots are handled in order, and that order later settles equal priorities.
void AbilityModuleManager::InitAllModules(CharacterControllerBase& a_CharacterController) {
    SceneObject& self = GetSceneObject();
    if (SceneObject* old = m_ModuleParent.Get()) old->Destroy();
    m_AbilityModules.clear();
    m_CurrentlyUsedModule.Reset();

    SceneObject* parent = GetScene().CreateObject("Modules", &self);
    parent->SetLocalPose(Vec3::Zero(), Quat::Identity());
    m_ModuleParent = parent;
    m_CharacterController = &a_CharacterController;
    m_Initialised = true;

    for (const AbilitySlot& slot : m_AbilitySlots) {
        const AbilityModule* tmpl = slot.m_AbilityModuleTemplate.Get();
        // An empty slot, or one whose template is gone, is skipped without a message.
        if (!tmpl) continue;
        SceneObject* copy = GetScene().Instantiate(tmpl->GetSceneObject(), parent);
        // The copy has to be active even if its template is kept inactive.
        copy->SetActive(true);
        AbilityModule* module = FindCorrespondingModule(*tmpl, *copy);
        if (!module) {
            Log::Error("Ability module template \"" + tmpl->GetSceneObject().GetName() +
                       "\" could not be copied");
            copy->Destroy();
            continue;
        }
        // Listed before InitModule runs, so a module that looks up others by name there finds
        // itself and those of earlier slots, but not later ones.
        m_AbilityModules.emplace_back(module);
        module->InitModule(&a_CharacterController);
    }
}

SceneObject* AbilityModuleManager::GetModuleParent() const { return m_ModuleParent.Get(); }

AbilityModule* AbilityModuleManager::GetModuleWithName(std::string_view a_Name) const {
    if (!m_Initialised) return nullptr;
    for (const Ref<AbilityModule>& ref : m_AbilityModules) {
        AbilityModule* m = ref.Get();
        if (m && m->m_ModuleName == a_Name) return m;
    }
    return nullptr;
}

// Returns the unlocked, applicable module with the highest priority, or null. The comparison is
// strict, so the earlier slot wins a tie: with priorities 5, 8, 8 and all applicable, the second
// wins and the third is never asked.
AbilityModule* AbilityModuleManager::GetBestApplicableModule() {
    AbilityModule* best = nullptr;
    int p = INT_MIN;
    for (const Ref<AbilityModule>& ref : m_AbilityModules) {
        AbilityModule* m = ref.Get();
        if (!m) continue;
        // IsApplicable may do work (find a ladder, remember a wall): only asked when it could win.
        if (m->m_Priority > p && !m->m_IsLocked && m->IsApplicable()) {
            best = m;
            p = m->m_Priority;
        }
    }
    return best;
}

// Null means the default movement takes over. The old module ends before the new one starts, so
// what it undoes, such as a crouch's short capsule, can't overwrite the new module's setup.
// Choosing the running module again does not restart it.
void AbilityModuleManager::SetNewModule(AbilityModule* a_Module) {
    AbilityModule* current = m_CurrentlyUsedModule.Get();
    if (a_Module == current) return;
    if (current) current->EndModule();
    if (a_Module) a_Module->StartModule();
    m_CurrentlyUsedModule = a_Module;
}

void AbilityModuleManager::UpdateBestApplicableModule() {
    if (AbilityModule* current = m_CurrentlyUsedModule.Get()) {
        const bool applicable = current->IsApplicable();
        // CanEnd has the last word: a module that is locked or no longer applies keeps running
        // while it refuses, as a crouch does under a low ceiling.
        if ((!applicable || current->m_IsLocked) && current->CanEnd()) {
            current->EndModule();
            m_CurrentlyUsedModule.Reset();
        }
    } else {
        m_CurrentlyUsedModule.Reset();  // a destroyed module no longer counts as running
    }
    // This asks the running module's IsApplicable again if its priority could win, so that method
    // must cope with two calls in one selection.
    AbilityModule* best = GetBestApplicableModule();
    AbilityModule* current = m_CurrentlyUsedModule.Get();
    // A higher priority alone does not interrupt: if a module of priority 5 refuses to end, a best
    // module of priority 9 has to wait.
    if (!current || best == current || current->CanEnd()) SetNewModule(best);
}

void AbilityModuleManager::UpdateInactiveModules() {
    for (const Ref<AbilityModule>& ref : m_AbilityModules) {
        AbilityModule* m = ref.Get();
        // Goes by the module's own active flag, so locked modules get this update too.
        if (m && !m->m_IsActive) m->InactiveUpdateModule();
    }
}

void AbilityModuleManager::FixedUpdateCurrentModule() {
    AbilityModule* current = m_CurrentlyUsedModule.Get();
    if (!current) return;
    current->FixedUpdateModule();
    if (current->IsAlive()) {
        // Recorded even if the module ended itself during the step, because it still made this
        // step's move.
        m_LastMoveSpriteState = current->GetSpriteState();
        m_LastMoveName = current->m_ModuleName;
        m_LastMoveStep = GetEngine().GetClock().GetStepCount();
    }
    // A module that let go inside its own step holds nothing and is no longer the running one.
    if (current->IsAlive() && current->m_IsActive) {
        current->PlaceMovingColPoint();
    } else if (m_CurrentlyUsedModule.Get() == current || m_CurrentlyUsedModule.IsMissing()) {
        // Cleared only if the handle still names this module or a destroyed one; another module
        // selected during the step is kept.
        m_CurrentlyUsedModule.Reset();
    }
}

void AbilityModuleManager::PostFixedUpdateModuleSelection() {
    AbilityModule* previous = m_CurrentlyUsedModule.Get();
    UpdateBestApplicableModule();
    AbilityModule* current = m_CurrentlyUsedModule.Get();
    // With the same module, or none, the carrying points from this step's move stay as they are.
    if (!current || current == previous) return;
    CharacterControllerBase* character = m_CharacterController.Get();
    ControlledCollider* collider = character ? character->GetCollider() : nullptr;
    if (!collider) return;
    // The points so far belong to the move just made; they go first, so that the count below shows
    // whether the new module placed its own.
    collider->ClearColPoints();
    current->PlaceMovingColPoint();
    // This step's move stood on something: keep being carried by it unless the new module holds on
    // to something of its own, or the hero slips one step and gets a spurious hand-over velocity.
    if (collider->GetColPointCount() == 0) RegisterGroundPointIfGrounded();
}

void AbilityModuleManager::RegisterGroundPointIfGrounded() {
    CharacterControllerBase* character = m_CharacterController.Get();
    ControlledCollider* collider = character ? character->GetCollider() : nullptr;
    if (!collider || !collider->IsGrounded()) return;
    const auto& ground = collider->GetGroundedInfo();
    const Vec2 n = ground.GetNormal();
    collider->AddColPoint(ground.GetGroundTransform(), ground.GetPoint(), Vec3(n.x, n.y, 0.0f));
}

// Unlike the normal selection this does not ask CanEnd, so a module can't refuse.
void AbilityModuleManager::ForceExitModules() {
    if (AbilityModule* current = m_CurrentlyUsedModule.Get()) current->EndModule();
    m_CurrentlyUsedModule.Reset();
}

// Items apply in list order, so the last one for a name decides. Locking the running module does
// not end it here; the next selection does, once CanEnd allows. Unlocking resets the other modules
// even if they were not locked.
void AbilityModuleManager::ApplyAbilityUnlockList(const AbilityUnlockList& a_List) {
    for (const AbilityUnlockItem& item : a_List.m_List) {
        AbilityModule* module = GetModuleWithName(item.m_AbilityName);
        if (!module) {
            Log::Info("Trying to unlock module with name " + item.m_AbilityName +
                      " but this ability cannot be found on the character");
            continue;
        }
        module->m_IsLocked = item.m_Lock;
        // The running module keeps its state: only its lock changes.
        if (!item.m_Lock && module != m_CurrentlyUsedModule.Get()) module->ResetState();
    }
}

SpriteState AbilityModuleManager::GetCurrentSpriteState() const {
    const AbilityModule* m = m_CurrentlyUsedModule.Get();
    return m ? m->GetSpriteState() : SpriteState();
}

Vec2 AbilityModuleManager::GetCurrentVisualUp() const {
    const AbilityModule* m = m_CurrentlyUsedModule.Get();
    return m ? m->GetCurrentVisualUp() : Vec2::Up();
}

// Valid only within the step of the move: after a move in step 120, a call in step 121 gets an
// empty state until a module moves again.
SpriteState AbilityModuleManager::GetSpriteStateOfThisStepsMove() const {
    if (m_LastMoveStep != GetEngine().GetClock().GetStepCount()) return {};
    return m_LastMoveSpriteState;
}

// May differ from GetCurrentModuleName, which after the second selection already names the next
// step's module.
std::string AbilityModuleManager::GetNameOfThisStepsMove() const {
    if (m_LastMoveStep != GetEngine().GetClock().GetStepCount()) return {};
    return m_LastMoveName;
}

std::string AbilityModuleManager::GetCurrentModuleName() const {
    const AbilityModule* m = m_CurrentlyUsedModule.Get();
    return m ? m->m_ModuleName : std::string();
}

void AbilityModuleManager::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    // Only the slots are exposed; the module list and running state are built at run time from
    // them.
    v.Field("m_AbilitySlots", m_AbilitySlots);
}

VELMAR_REGISTER_COMPONENT(AbilityModuleManager);

}  // namespace velmar
