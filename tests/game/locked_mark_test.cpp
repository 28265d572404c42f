/*
 * Builds a canvas by hand with one tile that holds a button and a child lock object, then switches
 * the button's interactable state and runs a frame after each change, expecting the lock object to
 * be active only while the button cannot be used.
 */
#include "game/locked_mark.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

TEST(LockedMark, ShowsThePadlockExactlyWhileTheTileIsLocked) {
    Engine engine;
    UseUi(engine);
    Scene& scene = engine.GetActiveScene();
    SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    SceneObject* tile = scene.CreateObject("Level2", canvas);
    tile->AddComponent<RectTransform>();
    tile->AddComponent<UiImage>();
    auto* button = tile->AddComponent<Button>();
    SceneObject* lock = scene.CreateObject("Level2Lock", tile);
    lock->AddComponent<RectTransform>();
    lock->AddComponent<UiImage>();
    lock->SetActive(false);
    // The mark gets its target before it is attached to the tile, so the component never runs
    // without one.
    auto mark = std::make_unique<LockedMark>();
    mark->mark = lock;
    tile->AddComponent(std::move(mark));

    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(lock->IsActiveSelf()) << "an open level shows no lock";
    button->SetInteractable(false);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(lock->IsActiveSelf());
    button->SetInteractable(true);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(lock->IsActiveSelf());
}

}  // namespace
}  // namespace velmar
