#include "collision/character_queries.hpp"

namespace velmar {
namespace {
// A direction the physics world accepts: finite and not (near) zero.
bool IsUsableDirection(Vec3 d) {
    return IsFinite(d) && d.SqrLength() > kNormalizeEpsilon * kNormalizeEpsilon;
}
}  // namespace

void CharacterQueries::CapsuleCastAll(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction,
                                      float a_Distance, LayerMask a_Mask, std::vector<CastHit>& o_Hits) {
    o_Hits.clear();
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return;
    ++m_QueryCount;
    world->CapsuleCastAll(o_Hits, a_Bot, a_Top, a_Radius, a_Direction, a_Distance, a_Mask,
                          QueryTriggers::Ignore);
}

bool CharacterQueries::CapsuleCastAny(Vec3 a_Bot, Vec3 a_Top, float a_Radius, Vec3 a_Direction,
                                      float a_Distance, LayerMask a_Mask) {
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return false;
    ++m_QueryCount;
    return world->CapsuleCast(a_Bot, a_Top, a_Radius, a_Direction, a_Distance, a_Mask, QueryTriggers::Ignore);
}

void CharacterQueries::SphereCastAll(Vec3 a_Centre, float a_Radius, Vec3 a_Direction, float a_Distance,
                                     LayerMask a_Mask, std::vector<CastHit>& o_Hits) {
    o_Hits.clear();
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return;
    ++m_QueryCount;
    // A sphere is a capsule whose centres coincide.
    world->CapsuleCastAll(o_Hits, a_Centre, a_Centre, a_Radius, a_Direction, a_Distance, a_Mask,
                          QueryTriggers::Ignore);
}

bool CharacterQueries::Raycast(Vec3 a_Origin, Vec3 a_Direction, float a_Distance, LayerMask a_Mask,
                               CastHit* o_Hit) {
    PhysicsWorld* world = m_World;
    if (!world || !IsUsableDirection(a_Direction)) return false;
    ++m_QueryCount;
    return world->Raycast(a_Origin, a_Direction, a_Distance, a_Mask, QueryTriggers::Ignore, o_Hit);
}

bool CharacterQueries::CheckCapsule(Vec3 a_Bot, Vec3 a_Top, float a_Radius, LayerMask a_Mask) {
    PhysicsWorld* world = m_World;
    if (!world) return false;
    ++m_QueryCount;
    return world->CheckCapsule(a_Bot, a_Top, a_Radius < 0.0f ? 0.0f : a_Radius, a_Mask,
                               QueryTriggers::Ignore);
}

}  // namespace velmar
