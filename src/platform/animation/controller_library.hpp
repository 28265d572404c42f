#pragma once
// Named animation controllers for scene data to refer to (an Animator's m_Controller): "Hero" plays the
// hero's sprite sheet from the art library, with its sound events. Each engine owns one
// (Engine::Controllers()) over its art library; a controller is built when first asked for and kept as long
// as the engine.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator.hpp"

namespace velmar {

class ArtLibrary;

class ControllerLibrary {
public:
    explicit ControllerLibrary(ArtLibrary& art) : m_Art(art) {}

    // Null for unknown names.
    std::shared_ptr<const AnimatorController> Controller(std::string_view name);
    // Controllers from elsewhere (files, tests) replace or add to the built set.
    void AddController(const std::string& name, std::shared_ptr<const AnimatorController> controller);

private:
    ArtLibrary& m_Art;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_Controllers;
};

}  // namespace velmar
