#include "levelbot/runner_policy.hpp"

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/respawn_player.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// A ray against the level, not the hero's own capsule; walls only (steep normals) when cast sideways.
bool HitsLevel(Engine& engine, CharacterControllerBase* hero, Vec3 origin, Vec3 direction, float distance) {
    for (const CastHit& h : engine.Physics().RaycastAll(origin, direction, distance)) {
        if (h.object.Get() == &hero->GetSceneObject()) continue;
        if (direction.y == 0.0f && h.normal.y > 0.5f) continue;
        return true;
    }
    return false;
}

// A killing trigger along the ray.
bool HitsHazard(Engine& engine, Vec3 origin, Vec3 direction, float distance) {
    for (const CastHit& h :
         engine.Physics().RaycastAll(origin, direction, distance, kAllLayers, QueryTriggers::Collide)) {
        if (SceneObject* o = h.object.Get(); o && o->GetComponent<DeathTrigger>()) return true;
    }
    return false;
}

constexpr float kNoGround = -1e9f;

// The top of the level under x (the highest surface below `fromY`), or kNoGround.
float GroundTop(Engine& engine, CharacterControllerBase* hero, float x, float fromY, float z) {
    for (const CastHit& h : engine.Physics().RaycastAll({x, fromY, z}, {0, -1, 0}, 60.0f)) {
        if (h.object.Get() == &hero->GetSceneObject()) continue;
        return h.point.y;
    }
    return kNoGround;
}

// The shortest jump hold (in steps) whose arc, with the walk's rules (rise 32, gravity 50, a release at or
// below 30 cuts the rise, speed kept in the air), lands on ground at least `clearX`, touching no wall or
// hazard on the way; 0 when none does.
int PlanJump(Engine& engine, CharacterControllerBase* hero, Vec3 feet, float vx, float clearX, int maxHold) {
    const float dt = 0.02f;
    vx = vx < 17.0f ? 17.0f : vx;
    for (int hold = 3; hold <= maxHold; ++hold) {
        float x = feet.x, y = feet.y, vy = 32.0f;
        bool ok = false;
        for (int step = 1; step < 200; ++step) {
            if (step == hold && vy <= 30.0f) vy = 0.0f;
            vy -= 50.0f * dt;
            x += vx * dt;
            y += vy * dt;
            const float front = GroundTop(engine, hero, x + 0.3f, y + 1.9f, feet.z);
            const float back = GroundTop(engine, hero, x - 0.3f, y + 1.9f, feet.z);
            const float top = front > back ? front : back;
            // Feet below the surface just ahead: the capsule runs into a face.
            if (front > y + 0.05f && !(vy < 0.0f && front <= y + 0.3f)) break;
            // The capsule is 0.5 wide and 2 tall; keep a margin round it.
            if (HitsHazard(engine, {x - 0.35f, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f) ||
                HitsHazard(engine, {x, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f) ||
                HitsHazard(engine, {x + 0.35f, y - 0.1f, feet.z}, {0, 1, 0}, 2.2f))
                break;
            if (vy < 0.0f && top != kNoGround && y <= top + 0.05f) {
                ok = x - 0.3f >= clearX && !HitsHazard(engine, {x, top + 1.0f, feet.z}, {0, -1, 0}, 1.5f) &&
                     !HitsHazard(engine, {x + 1.0f, top + 1.0f, feet.z}, {0, -1, 0}, 1.5f);
                break;
            }
            if (y < -20.0f) break;
        }
        if (ok) return hold;
    }
    return 0;
}

// Where the obstacle in front ends: the far side of a gap, the top of a step or the end of a hazard strip.
float ObstacleEnd(Engine& engine, CharacterControllerBase* hero, Vec3 feet, float safeRun, float evenStep) {
    // The first stretch of 1.5 units of even, safe ground after something that is not.
    const float under = GroundTop(engine, hero, feet.x, feet.y + 1.0f, feet.z);
    float prevTop = under == kNoGround ? feet.y : under;
    float last = feet.x;
    bool obstacle = false;
    for (float x = feet.x + 0.25f; x < feet.x + 40.0f; x += 0.25f) {
        const float top = GroundTop(engine, hero, x, feet.y + 8.0f, feet.z);
        const bool hazard =
            HitsHazard(engine, {x, (top == kNoGround ? feet.y : top) + 2.0f, feet.z}, {0, -1, 0}, 2.5f);
        const bool even = top != kNoGround && top > prevTop - evenStep && top < prevTop + evenStep;
        if (top == kNoGround || hazard || !even) {
            last = x;
            obstacle = true;
        }
        prevTop = top == kNoGround ? prevTop : top;
        if (obstacle && x - last >= safeRun) return last;
    }
    return last;
}

}  // namespace

int DecideRunnerJump(Engine& engine, CharacterControllerBase& hero, const RunnerPolicy& policy) {
    ControlledCollider& body = *hero.GetCollider();
    const Vec3 p = hero.GetSceneObject().GetPosition();
    // The object's position is the capsule centre, 1 above the feet.
    const Vec3 feet = p - Vec3{0.0f, 1.0f, 0.0f};
    // Something to jump within the horizon: take off at the first step from which a planned arc clears it;
    // jump blind only once it is right in front.
    auto seen = [&](float reach) {
        return !HitsLevel(engine, &hero, feet + Vec3{reach, 1.0f, 0.0f}, {0, -1, 0}, 4.0f) ||
               HitsLevel(engine, &hero, feet + Vec3{0.0f, 0.3f, 0.0f}, {1, 0, 0}, reach) ||
               HitsHazard(engine, feet + Vec3{reach, 1.5f, 0.0f}, {0, -1, 0}, 3.0f) ||
               HitsHazard(engine, feet + Vec3{0.0f, 0.5f, 0.0f}, {1, 0, 0}, reach) ||
               HitsHazard(engine, feet + Vec3{0.0f, 1.5f, 0.0f}, {1, 0, 0}, reach + 1.0f);
    };
    if (!seen(policy.horizon)) return 0;
    // Prefer landing with room to run up to the next obstacle; settle for less when no arc does.
    for (float safeRun : {5.5f, 3.0f, 1.5f}) {
        const float end = ObstacleEnd(engine, &hero, feet, safeRun, policy.evenStep);
        if (const int planned = PlanJump(engine, &hero, feet, body.GetVelocity().x, end, 24); planned > 0)
            return planned;
    }
    return seen(policy.lastMoment) ? policy.jumpSteps : 0;
}

}  // namespace velmar
