/*
 * Looks controllers up by name, builds the known ones on first request and then hands out the same
 * shared object, so animators with the same name use one copy.
 */
#include "platform/animation/controller_library.hpp"

#include "platform/animation/prop_controllers.hpp"
#include "platform/animation/sprite_animation.hpp"
#include "platform/render/art_library.hpp"

namespace velmar {

std::shared_ptr<const AnimatorController> ControllerLibrary::Controller(std::string_view name) {
    // Looked up first, so an added controller takes the place of a built-in one of that name.
    auto it = m_Controllers.find(name);
    if (it != m_Controllers.end()) return it->second;
    if (name == "Hero") {
        const SpriteSheet* sheet = m_Art.Sheet("Hero");
        // A failure is not stored, so a later request tries again.
        if (!sheet) return nullptr;
        auto controller = MakeSpriteController(*sheet);
        AddHeroSoundEvents(*controller);
        AddController("Hero", controller);
        return controller;
    }
    auto sheet = [this](std::string_view sheetName) { return m_Art.Sheet(sheetName); };
    if (auto controller = MakePropController(name, sheet)) {
        AddController(std::string(name), controller);
        return controller;
    }
    return nullptr;
}

void ControllerLibrary::AddController(const std::string& name,
                                      std::shared_ptr<const AnimatorController> controller) {
    // Replacing an entry affects later lookups only; machines already playing hold on to the old
    // controller.
    m_Controllers[name] = std::move(controller);
}

}  // namespace velmar
