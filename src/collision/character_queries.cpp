/*
 * Passes a character's casts, rays and overlap checks on to the physics world and can record which
 * region and layers they covered. A query without a world, or with an unusable direction where it
 * takes one, answers as if nothing was hit and is neither counted nor traced. The others raise the
 * counter and go through Note before the world is asked. Between BeginTrace and EndTrace, Note
 * grows one box and one layer mask over them.
 */
#include "collision/character_queries.hpp"

#include <algorithm>

namespace velmar {
namespace {
// A direction the physics world accepts: finite and not (near) zero.
bool IsUsableDirection(Vec3 d) {
    return IsFinite(d) && d.SqrLength() > kNormalizeEpsilon * kNormalizeEpsilon;
}
}  // namespace

void CharacterQueries::CapsuleCastAll(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction,
                                      float a_Distance, LayerMask a_Mask, std::vector<CastHit>& o_Hits) {
    // Cleared before the early return: callers reuse their vectors, and a refused query would
    // otherwise leave the previous call's hits in place.
    o_Hits.clear();
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return;
    ++m_QueryCount;
    Note(a_Bot, a_Top, a_Direction, a_Distance, a_Radius, a_Mask);
    world->CapsuleCastAll(o_Hits, a_Bot, a_Top, a_Radius, a_Direction, a_Distance, a_Mask,
                          QueryTriggers::Ignore);
}

bool CharacterQueries::CapsuleCastAny(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction,
                                      float a_Distance, LayerMask a_Mask) {
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return false;
    ++m_QueryCount;
    Note(a_Bot, a_Top, a_Direction, a_Distance, a_Radius, a_Mask);
    return world->CapsuleCast(a_Bot, a_Top, a_Radius, a_Direction, a_Distance, a_Mask, QueryTriggers::Ignore);
}

void CharacterQueries::SphereCastAll(Vec3 a_Centre, float a_Radius, Vec3 a_Direction, float a_Distance,
                                     LayerMask a_Mask, std::vector<CastHit>& o_Hits) {
    o_Hits.clear();
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return;
    ++m_QueryCount;
    Note(a_Centre, a_Centre, a_Direction, a_Distance, a_Radius, a_Mask);
    // A sphere is a capsule whose centres coincide.
    world->CapsuleCastAll(o_Hits, a_Centre, a_Centre, a_Radius, a_Direction, a_Distance, a_Mask,
                          QueryTriggers::Ignore);
}

// The early return leaves o_Hit untouched, so its content means nothing after a false result.
bool CharacterQueries::Raycast(Vec3 a_Origin, Vec3 a_Direction, float a_Distance, LayerMask a_Mask,
                               CastHit* o_Hit) {
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return false;
    ++m_QueryCount;
    Note(a_Origin, a_Origin, a_Direction, a_Distance, 0.0f, a_Mask);
    return world->Raycast(a_Origin, a_Direction, a_Distance, a_Mask, QueryTriggers::Ignore, o_Hit);
}

bool CharacterQueries::CheckCapsule(Vec3 a_Bot, Vec3 a_Top, float a_Radius, LayerMask a_Mask) {
    PhysicsWorld* world = m_World;
    if (!world) return false;
    ++m_QueryCount;
    // An overlap check has no travel, so distance 0 cancels the direction. A negative radius is
    // raised to 0 as in the query below, because it would turn the box inside out: -0.1 puts lo
    // above hi.
    Note(a_Bot, a_Top, Vec3::Up(), 0.0f, a_Radius < 0.0f ? 0.0f : a_Radius, a_Mask);
    return world->CheckCapsule(a_Bot, a_Top, a_Radius < 0.0f ? 0.0f : a_Radius, a_Mask,
                               QueryTriggers::Ignore);
}

void CharacterQueries::BeginTrace() {
    m_Tracing = true;
    m_Trace = {};
}

CharacterQueries::Trace CharacterQueries::EndTrace() {
    m_Tracing = false;
    return m_Trace;
}

void CharacterQueries::Note(Vec3 a_From, Vec3 a_To, Vec3 a_Direction, float a_Distance, float a_Radius,
                            LayerMask a_Mask) {
    if (!m_Tracing) return;
    // As the world sweeps it: a unit direction, the distance clipped as the world clips it.
    const Vec3 travel = a_Direction.Normalized() * std::min(std::max(a_Distance, 0.0f), 1.0e6f);
    const Vec3 grow(a_Radius, a_Radius, a_Radius);
    // These four centres, widened by the radius, bound the whole swept capsule. A sphere at (0, 1,
    // 0) with radius 0.2, swept down 0.85, gives lo (-0.2, -0.05, -0.2) and hi (0.2, 1.2, 0.2).
    const Vec3 corners[4] = {a_From, a_To, a_From + travel, a_To + travel};
    for (const Vec3& c : corners) {
        const Vec3 lo = c - grow, hi = c + grow;
        // The comparisons below can drop a NaN and leave a box that looks ordinary; this flag,
        // kept until the next BeginTrace, tells the reader not to rely on it.
        if (!IsFinite(lo) || !IsFinite(hi)) m_Trace.unbounded = true;
        if (!m_Trace.any) {
            m_Trace.lo = lo;
            m_Trace.hi = hi;
            m_Trace.any = true;
        }
        m_Trace.lo = {std::min(m_Trace.lo.x, lo.x), std::min(m_Trace.lo.y, lo.y),
                      std::min(m_Trace.lo.z, lo.z)};
        m_Trace.hi = {std::max(m_Trace.hi.x, hi.x), std::max(m_Trace.hi.y, hi.y),
                      std::max(m_Trace.hi.z, hi.z)};
    }
    m_Trace.mask |= a_Mask;
}

}  // namespace velmar
