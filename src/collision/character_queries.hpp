#pragma once
// Every physics query of a character goes through here: casts, rays and overlaps with the character's
// layer mask, trigger volumes left out, and no query for a zero direction (the physics world rejects one;
// the callers' results for a zero move are those of "nothing hit").
#include <cstdint>
#include <vector>

#include "platform/layers.hpp"
#include "platform/math.hpp"
#include "platform/physics/physics_world.hpp"

namespace velmar {

class CharacterQueries {
public:
    // Set when the owning collider is linked; until then every query finds nothing.
    void SetWorld(PhysicsWorld* a_World) { m_World = a_World; }
    PhysicsWorld* GetWorld() const { return m_World; }

    // All hits (start overlaps at distance 0), in the world's stable order; `o_Hits` is replaced.
    void CapsuleCastAll(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction, float a_Distance,
                        LayerMask a_Mask, std::vector<CastHit>& o_Hits);
    // Whether anything is hit along the way (start overlaps do not count).
    bool CapsuleCastAny(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction, float a_Distance,
                        LayerMask a_Mask);
    void SphereCastAll(Vec3 a_Centre, float a_Radius, Vec3 a_Direction, float a_Distance, LayerMask a_Mask,
                       std::vector<CastHit>& o_Hits);
    // Nearest hit, written to o_Hit when given.
    bool Raycast(Vec3 a_Origin, Vec3 a_Direction, float a_Distance, LayerMask a_Mask,
                 CastHit* o_Hit = nullptr);
    bool CheckCapsule(Vec3 a_Bot, Vec3 a_Top, float a_Radius, LayerMask a_Mask);

    // Queries issued since the last reset (benchmarks and tests read it).
    uint64_t GetQueryCount() const { return m_QueryCount; }
    void ResetQueryCount() { m_QueryCount = 0; }

    // What the queries between BeginTrace and EndTrace could have touched: the box around every shape they
    // swept and the layers they asked for. A caller keeps their answers until a collider changes there.
    struct Trace {
        bool any = false;
        bool unbounded = false;  // a query with positions that are not finite
        Vec3 lo;
        Vec3 hi;
        LayerMask mask = 0;
    };
    void BeginTrace();
    Trace EndTrace();

private:
    // Adds a segment swept by `radius` (a ray has radius 0) to the trace.
    void Note(Vec3 a_From, Vec3 a_To, Vec3 a_Direction, float a_Distance, float a_Radius, LayerMask a_Mask);

    PhysicsWorld* m_World = nullptr;
    uint64_t m_QueryCount = 0;
    bool m_Tracing = false;
    Trace m_Trace;
};

}  // namespace velmar
