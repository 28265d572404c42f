#pragma once
// Named animation controllers for scene data to refer to (an Animator's m_Controller): "Hero" plays the
// hero's sprite sheet from the art library, with its sound events. Built on first use and kept for the whole
// run.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animator.hpp"

namespace velmar {

class ControllerLibrary {
public:
    static ControllerLibrary& Get();

    // Null for unknown names.
    std::shared_ptr<const AnimatorController> Controller(std::string_view name);
    // Controllers from elsewhere (files, tests) replace or add to the built set.
    void AddController(const std::string& name, std::shared_ptr<const AnimatorController> controller);

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_Controllers;
};

}  // namespace velmar
