/*
 * Folds the hero and the scene's other moving objects into one running hash at the end of a fixed
 * step, and reads the hero's state out for a trace or the run summary. A scene load drops the
 * cached hero and the gathered lists; the next OnNotify finds the hero, folds it, gathers again if
 * needed, then folds the rest. Each fold starts from the previous result, so changing the order or
 * the set of folded values changes the hashes that follow. Hash, step count and trace carry on
 * across scene loads.
 */
#include "character/hero_report.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "character/character_controller_base.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// FNV-1a: the xor comes before the multiply, and swapping them gives a different hash. A size of 0
// returns the hash unchanged without reading data.
uint64_t FoldBytes(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// Hashes the bit pattern, not the numeric value: 0.0f and -0.0f compare equal but fold
// differently.
uint64_t FoldFloat(uint64_t hash, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return FoldBytes(hash, &bits, sizeof bits);
}

}  // namespace

uint64_t HeroRunReporter::HashStep(uint64_t a_Hash, Vec3 a_Position, Vec2 a_Velocity,
                                   std::string_view a_RunningModule) {
    uint64_t h = a_Hash;
    h = FoldFloat(h, a_Position.x);
    h = FoldFloat(h, a_Position.y);
    h = FoldFloat(h, a_Position.z);
    h = FoldFloat(h, a_Velocity.x);
    h = FoldFloat(h, a_Velocity.y);
    h = FoldBytes(h, a_RunningModule.data(), a_RunningModule.size());
    // A terminator, so that the module name and the next step's bytes cannot run into each other.
    const unsigned char end = 0;
    // Xor with 0 changes nothing, but the multiply still does, so an empty module name also
    // advances the hash: 20 float bytes plus this one.
    return FoldBytes(h, &end, 1);
}

uint64_t HeroRunReporter::HashPose(uint64_t a_Hash, Vec3 a_Position, Quat a_Rotation) {
    uint64_t h = a_Hash;
    for (float v :
         {a_Position.x, a_Position.y, a_Position.z, a_Rotation.x, a_Rotation.y, a_Rotation.z, a_Rotation.w})
        h = FoldFloat(h, v);
    return h;
}

// The hero is left out because HashStep already covers it. An object with both a mover and a rigid
// body lands in both lists, so its pose is folded twice.
void HeroRunReporter::GatherMovingObjects(Engine& engine, const SceneObject* hero) {
    m_GatheredAtCreation = engine.GetCreationCount();
    m_Movers.clear();
    m_Bodies.clear();
    for (SceneObject* object : engine.GetActiveScene().GetObjects()) {
        if (object == hero) continue;
        bool moved = false;
        for (const std::unique_ptr<Component>& c : object->GetAllComponents()) {
            if (auto* body = dynamic_cast<Rigidbody*>(c.get())) m_Bodies.emplace_back(body);
            moved = moved || c->GetStepPhase() == StepPhase::Movers;
        }
        if (moved) m_Movers.emplace_back(object);
    }
}

// Objects that are gone are skipped without a placeholder, so a removal needs no new gathering.
uint64_t HeroRunReporter::HashMovingObjects(uint64_t hash) const {
    for (const Ref<SceneObject>& ref : m_Movers) {
        if (const SceneObject* o = ref.Get()) hash = HashPose(hash, o->GetPosition(), o->GetRotation());
    }
    for (const Ref<Rigidbody>& ref : m_Bodies) {
        const Rigidbody* body = ref.Get();
        if (!body) continue;
        const SceneObject& o = body->GetSceneObject();
        hash = HashPose(hash, o.GetPosition(), o.GetRotation());
        const Vec3 v = body->GetVelocity();
        for (float f : {v.x, v.y, v.z}) hash = FoldFloat(hash, f);
    }
    return hash;
}

// A tagged object without a controller is passed over; the result is null when the scene has no
// controller at all.
CharacterControllerBase* HeroRunReporter::FindHeroIn(const Scene& scene) {
    for (SceneObject* object : scene.FindObjectsWithTag("Player")) {
        if (auto* hero = object->GetComponent<CharacterControllerBase>()) return hero;
    }
    return scene.FindComponent<CharacterControllerBase>();
}

// The integrity component is looked up only together with a new hero, so the two handles belong to
// the same object. A failed search is repeated on the next call.
CharacterControllerBase* HeroRunReporter::FindHero(Engine& engine) {
    if (CharacterControllerBase* hero = m_Hero.Get()) return hero;
    CharacterControllerBase* found = FindHeroIn(engine.GetActiveScene());
    m_Hero = found;
    m_HeroIntegrity = found ? found->GetSceneObject().GetComponent<CapsuleVolumeIntegrity>() : nullptr;
    return found;
}

// Relies on the hero cached by OnNotify and does not search; on false, o_State is left untouched.
bool HeroRunReporter::DescribeHero(HeroStepState& o_State) const {
    CharacterControllerBase* hero = m_Hero.Get();
    if (!hero) return false;
    const SceneObject& object = hero->GetSceneObject();
    o_State.position = object.GetPosition();
    o_State.rotation = object.GetRotation();
    ControlledCollider* collider = hero->GetCollider();
    o_State.velocity = collider ? collider->m_Velocity : Vec2::Zero();
    o_State.grounded = collider && collider->IsGrounded();
    const SceneObject* ground = o_State.grounded ? collider->GetGroundedInfo().GetGroundTransform() : nullptr;
    o_State.groundObject.assign(ground ? ground->GetName() : std::string_view());
    const CapsuleVolumeIntegrity* integrity = m_HeroIntegrity.Get();
    o_State.squished = integrity && integrity->IsBeingSquished();
    o_State.spriteState = hero->GetCurrentSpriteState();
    o_State.runningModule = hero->GetRunningModuleName();
    return true;
}

void HeroRunReporter::OnSceneLoaded(Engine& engine, Scene& /*scene*/) {
    m_Engine = &engine;
    m_Hero.Reset();
    m_HeroIntegrity.Reset();
    // No real creation count reaches this value, so the next step with a hero gathers again.
    m_GatheredAtCreation = UINT64_MAX;
}

void HeroRunReporter::OnNotify(Engine& engine) {
    m_Engine = &engine;
    CharacterControllerBase* hero = FindHero(engine);
    // Without a hero the step is not counted and the movers are not folded either.
    if (!hero) return;
    const ControlledCollider* collider = hero->GetCollider();
    const Vec2 velocity = collider ? collider->m_Velocity : Vec2::Zero();
    const Vec3 position = hero->GetSceneObject().GetPosition();
    m_Hash = HashStep(m_Hash, position, velocity, hero->GetRunningModuleName());
    // Checked before the movers are folded, so objects spawned during this step already count in
    // its hash.
    if (engine.GetCreationCount() != m_GatheredAtCreation)
        GatherMovingObjects(engine, &hero->GetSceneObject());
    m_Hash = HashMovingObjects(m_Hash);
    ++m_HashedSteps;
    if (m_KeepTrace) {
        char line[256];
        // At most 20 digits, a space and 16 hex digits: 37 characters, within the 64 allowed.
        char* p = line + std::snprintf(line, 64, "%llu %016llx",
                                       static_cast<unsigned long long>(engine.GetClock().GetStepCount()),
                                       static_cast<unsigned long long>(m_Hash));
        for (float v : {position.x, position.y, position.z, velocity.x, velocity.y}) {
            *p++ = ' ';
            // Shortest text that reads back as the same float; it writes no terminating null,
            // hence the append by pointer range.
            p = std::to_chars(p, line + sizeof line - 1, v).ptr;
        }
        m_Trace.append(line, p);
        m_Trace += ' ';
        m_Trace += hero->GetRunningModuleName();
        m_Trace += '\n';
    }
}

void HeroRunReporter::Fill(RunReport& report) const {
    if (m_HashedSteps > 0) report.hash = m_Hash;
    CharacterControllerBase* hero = m_Hero.Get();
    // Covers a run that ends before any step has cached a hero; the result is not stored, as this
    // method is const.
    if (!hero && m_Engine) hero = FindHeroIn(m_Engine->GetActiveScene());
    if (!hero) return;
    HeroReport h;
    const Vec3 p = hero->GetSceneObject().GetPosition();
    h.position = {p.x, p.y, p.z};
    if (ControlledCollider* collider = hero->GetCollider()) {
        h.velocity = {collider->m_Velocity.x, collider->m_Velocity.y};
        h.grounded = collider->IsGrounded();
    }
    h.spriteState = hero->GetCurrentSpriteState();
    h.runningModule = hero->GetRunningModuleName();
    report.hero = h;
}

}  // namespace velmar
