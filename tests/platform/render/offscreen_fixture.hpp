#pragma once
// An offscreen 1280x720 GL window for pixel tests. When no GL context can be made the test fails
// with the reason: a machine that cannot render must not look like one that renders correctly.
#include <gtest/gtest.h>

#include <memory>

#include "platform/log.hpp"
#include "platform/window/window.hpp"

namespace velmar {

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        WindowOptions o;
        o.offscreen = true;
        o.width = 1280;
        o.height = 720;
        window = Window::Create(o);
        ASSERT_NE(window, nullptr) << "No offscreen OpenGL 3.3 context (SDL offscreen driver, EGL on Mesa): "
                                   << (Log::Lines().empty() ? std::string("no reason logged")
                                                            : Log::Lines().back().text);
    }
    void TearDown() override { window.reset(); }

    Renderer& renderer() { return window->GetRenderer(); }

    std::unique_ptr<Window> window;
};

}  // namespace velmar
