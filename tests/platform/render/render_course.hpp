/*
 * Builds ready-made scenes out of engine objects, with no scene file or assets of its own.
 * AddConfigured creates a component, fills it in and gives it to an object; AddBlock uses it for
 * the scaled shapes, and the two builders combine both into whole scenes. BuildRenderCourse
 * returns pointers to the hero and camera, which the scene owns, so they must not outlive it.
 * Tests depend on the number of blocks and on which one is created first.
 */
#pragma once
// A small themed course built in code for render tests and benchmarks: ground, walls, a ramp, a plank,
// a rope, a torch with sparks, a sign, and the hero's sprite, seen from the side.
#include <memory>

#include "platform/animation/animator_component.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene.hpp"

namespace velmar {

// The setup runs before the component is attached, so AddComponent already sees the final field
// values. The raw pointer is taken before the move, which empties the unique_ptr; the object owns
// the component from then on and the caller must not delete it.
template <class T, class Setup>
T* AddConfigured(SceneObject* o, Setup setup) {
    auto c = std::make_unique<T>();
    setup(*c);
    T* raw = c.get();
    o->AddComponent(std::move(c));
    return raw;
}

struct RenderCourse {
    SceneObject* hero = nullptr;  // the sprite anchor, at the hero's feet
    SceneObject* camera = nullptr;
    Vec3 heroFeet;
};

// The scale serves as the size, which relies on meshes that are one unit across: a centre of y =
// -3 and a height of 6 span y -6 to 0.
inline SceneObject* AddBlock(Scene& scene, const char* name, Vec3 center, Vec3 size, SurfaceRole role,
                             MeshShape shape = MeshShape::Box) {
    SceneObject* o = scene.CreateObject(name);
    o->SetPosition(center);
    o->SetLocalScale(size);
    AddConfigured<MeshRenderer>(o, [&](MeshRenderer& m) {
        m.m_Shape = shape;
        m.m_Surface = role;
    });
    return o;
}

inline RenderCourse BuildRenderCourse(Scene& scene, int world = 1) {
    RenderCourse course;
    SceneObject* settings = scene.CreateObject("RenderSettings");
    AddConfigured<RenderSettings>(settings, [&](RenderSettings& s) { s.m_World = world; });

    // The ground's top lies at y = 0 up to x = 8, the ramp fills x 8 to 11 and y 0 to 1, and
    // GroundRight goes on from x = 11 with its top at y = 1. Moving one of these opens a gap or a
    // step. This block must stay first, because a test reads it as meshes[0].
    AddBlock(scene, "Ground", {-4.5f, -3, 0}, {25, 6, 4}, SurfaceRole::Ground);
    AddBlock(scene, "Ramp", {9.5f, 0.5f, 0}, {3, 1, 4}, SurfaceRole::Ground, MeshShape::Wedge);
    AddBlock(scene, "RampBase", {9.5f, -3, 0}, {3, 6, 4}, SurfaceRole::Ground);
    AddBlock(scene, "GroundRight", {17, -2.5f, 0}, {12, 7, 4}, SurfaceRole::Ground);
    AddBlock(scene, "Wall", {-9, 3, 0}, {2, 6, 4}, SurfaceRole::Wall);
    AddBlock(scene, "Plank", {-3, 3.2f, 0}, {4, 0.3f, 4}, SurfaceRole::Platform);
    AddBlock(scene, "HayBale", {-6, 0.6f, 0.8f}, {1.4f, 1.2f, 1.2f}, SurfaceRole::Accent);
    AddBlock(scene, "Post1", {4, 2.5f, 0}, {0.3f, 5, 0.3f}, SurfaceRole::Platform);
    AddBlock(scene, "Post2", {11.5f, 3.5f, 0}, {0.3f, 5, 0.3f}, SurfaceRole::Platform);
    SceneObject* rope = scene.CreateObject("Rope");
    AddConfigured<LineRenderer>(rope, [](LineRenderer& l) {
        for (int i = 0; i <= 16; ++i) {
            const float t = static_cast<float>(i) / 16.0f;
            // Seventeen points run from the top of one post to the other, with a half sine for the
            // sag. In the middle, t = 0.5 gives x = 7.75 and y = 4.8 + 0.5 - 0.7 = 4.6. The z of
            // -0.2 lies just in front of the posts' faces at -0.15.
            l.m_Positions.push_back({4 + 7.5f * t, 4.8f + 1.0f * t - 0.7f * std::sin(t * 3.14159f), -0.2f});
        }
    });
    SceneObject* torch = scene.CreateObject("Torch");
    torch->SetPosition({-7.5f, 2.5f, -0.5f});
    AddConfigured<Light>(torch, [](Light& l) {
        l.m_Color = {1.0f, 0.6f, 0.25f, 1};
        l.m_Intensity = 1.2f;
        l.m_Range = 7.0f;
    });
    AddConfigured<ParticleSystem>(torch, [](ParticleSystem& p) {
        p.m_StartColor = {1.0f, 0.8f, 0.3f, 1.0f};
        p.m_EndColor = {1.0f, 0.3f, 0.1f, 0.0f};
        p.m_StartSpeed = 1.2f;
        p.m_Additive = true;
        p.m_Burst = 20;
    });
    SceneObject* sign = scene.CreateObject("Sign");
    sign->SetPosition({-3, 4.1f, 0.5f});
    AddConfigured<TextLabel>(sign, [](TextLabel& t) {
        t.m_Text = "Cross Plains";
        t.m_Size = 0.7f;
        t.m_Color = {0.25f, 0.15f, 0.08f, 1};
    });

    // The feet stand on the ground's top surface at y = 0.
    course.heroFeet = {0, 0, 0};
    course.hero = scene.CreateObject("HeroSprite");
    course.hero->SetPosition(course.heroFeet);
    AddConfigured<SpriteRenderer>(course.hero, [](SpriteRenderer& s) { s.m_Sheet = "Hero"; });
    AddConfigured<Animator>(course.hero, [](Animator& a) { a.m_Controller = "Hero"; });

    course.camera = scene.CreateObject("MainCamera");
    course.camera->SetPosition({1.5f, 2.6f, -13});
    course.camera->SetRotation(Quat::Euler(6, 0, 0));
    AddConfigured<Camera>(course.camera, [](Camera& c) { c.m_FieldOfView = 50; });
    return course;
}

// `count` boxes in rows, all in view of the returned camera, for frame-time measurements.
inline SceneObject* BuildBoxField(Scene& scene, int count) {
    const int columns = 50;
    for (int i = 0; i < count; ++i) {
        // Boxes of 0.9 on a grid of 1.0 leave gaps of 0.1. Box 120 is column 20 of row 2, so it
        // sits at x = -5, y = -18.
        const int col = i % columns, row = i / columns;
        AddBlock(scene, "Box", {(col - columns / 2) * 1.0f, row * 1.0f - 20, 0}, {0.9f, 0.9f, 4},
                 row % 3 == 0 ? SurfaceRole::Wall : SurfaceRole::Ground);
    }
    SceneObject* cam = scene.CreateObject("MainCamera");
    cam->SetPosition({0, 0, -42});
    AddConfigured<Camera>(cam, [](Camera&) {});
    return cam;
}

}  // namespace velmar
