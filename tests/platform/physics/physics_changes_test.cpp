// Queries keep the candidates of a region between calls, and the world tells which regions saw collider
// changes: both must follow every add, move, removal and layer change at once.
#include <functional>

#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

constexpr int kOtherLayer = 9;

class PhysicsChanges : public PhysicsTest {
protected:
    // A short ray down through the origin's neighbourhood: the kind of probe that reuses the kept region.
    bool HitsBelow(float x, CastHit* hit = nullptr) {
        return World().Raycast({x, 2.0f, 0.0f}, -Vec3::Up(), 4.0f, kAllLayers, QueryTriggers::Ignore, hit);
    }
};

TEST_F(PhysicsChanges, KeptCandidatesFollowAddsMovesAndRemovals) {
    Box("floor", {0.0f, -0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(HitsBelow(0.0f));  // keeps the region around the origin
    EXPECT_FALSE(HitsBelow(0.8f));

    Collider& added = Box("added", {0.8f, -0.5f, 0.0f}, {0.4f, 1.0f, 1.0f});
    CastHit hit;
    ASSERT_TRUE(HitsBelow(0.8f, &hit));
    EXPECT_EQ(hit.collider.Get(), &added);

    added.GetSceneObject().SetPosition({30.0f, -0.5f, 0.0f});
    EXPECT_FALSE(HitsBelow(0.8f));

    // A far collider that moves into the kept region is seen there at once.
    Collider& far = Box("far", {50.0f, -0.5f, 0.0f}, {0.4f, 1.0f, 1.0f});
    far.GetSceneObject().SetPosition({-0.8f, -0.5f, 0.0f});
    ASSERT_TRUE(HitsBelow(-0.8f, &hit));
    EXPECT_EQ(hit.collider.Get(), &far);

    far.GetSceneObject().Destroy();
    EXPECT_FALSE(HitsBelow(-0.8f));
    EXPECT_TRUE(HitsBelow(0.0f));

    // A layer the query leaves out is left out of the kept set's answers too.
    GetScene().FindObject("floor")->SetLayer(kOtherLayer);
    EXPECT_FALSE(World().Raycast({0.0f, 2.0f, 0.0f}, -Vec3::Up(), 4.0f, ~Layers::Mask(kOtherLayer)));
}

TEST_F(PhysicsChanges, ChangesAreReportedOnlyWhereAndOnTheLayersTheyHappen) {
    Collider& near = Box("near", {0.0f, -0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Collider& far = Box("far", {40.0f, -0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Collider& other = Box("other", {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    other.GetSceneObject().SetLayer(kOtherLayer);
    const Vec3 lo(-2.0f, -2.0f, -2.0f), hi(2.0f, 2.0f, 2.0f);
    const LayerMask mask = ~Layers::Mask(kOtherLayer);

    uint64_t stamp = World().GetChangeStamp();
    EXPECT_FALSE(World().ChangedSince(stamp, lo, hi, mask));
    far.GetSceneObject().SetPosition({41.0f, -0.5f, 0.0f});
    other.GetSceneObject().SetPosition({1.0f, 1.2f, 0.0f});
    EXPECT_FALSE(World().ChangedSince(stamp, lo, hi, mask)) << "far away, or on a layer outside the mask";
    EXPECT_TRUE(World().ChangedSince(stamp, lo, hi, kAllLayers));

    // clang-format off
    struct Row { const char* what; std::function<void()> change; };
    const Row rows[] = {
        {"a move nearby", [&] { near.GetSceneObject().SetPosition({0.0f, -0.6f, 0.0f}); }},
        {"a move into the box", [&] { far.GetSceneObject().SetPosition({1.5f, -0.5f, 0.0f}); }},
        {"a move out of the box", [&] { far.GetSceneObject().SetPosition({40.0f, -0.5f, 0.0f}); }},
        {"a collider added", [&] { Box("added", {0.5f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}); }},
        {"a layer change onto the mask", [&] { other.GetSceneObject().SetLayer(0); }},
        {"a reshape", [&] { near.SetSize({2.0f, 1.0f, 1.0f}); }},
        {"a trigger flag", [&] { near.SetTrigger(true); }},
        {"a collider disabled", [&] { near.SetEnabled(false); }},
    };
    // clang-format on
    for (const Row& row : rows) {
        stamp = World().GetChangeStamp();
        row.change();
        EXPECT_TRUE(World().ChangedSince(stamp, lo, hi, mask)) << row.what;
        EXPECT_FALSE(World().ChangedSince(World().GetChangeStamp(), lo, hi, mask)) << row.what;
    }

    // A stamp older than the remembered changes is answered "changed".
    stamp = World().GetChangeStamp();
    for (int i = 0; i < 5000; ++i) {  // more than the world remembers
        far.GetSceneObject().SetPosition({40.0f + static_cast<float>(i % 2), -0.5f, 0.0f});
        World().GetChangeStamp();
    }
    EXPECT_TRUE(World().ChangedSince(stamp, lo, hi, mask));
}

}  // namespace
}  // namespace velmar::testing
