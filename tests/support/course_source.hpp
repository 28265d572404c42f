#pragma once
// A test course's committed scene (content/scenes/course_NAME.json) checked against what the level tool makes
// of its source (content/courses/course_NAME.lvl).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "levelc/level_source.hpp"
#include "support/course_replay.hpp"

namespace velmar::test {

// Fails the test when the source does not expand or the committed scene is stale; returns the expansion for
// further checks (its gaps), or nothing when the source does not expand.
inline std::optional<levels::Expansion> ExpectCourseSceneMatchesItsSource(const std::string& name) {
    const std::string content = VELMAR_CONTENT_DIR;
    const std::string source = content + "/courses/course_" + name + ".lvl";
    std::string error;
    auto level = levels::ParseLevel(ReadTextFile(source), source, error);
    if (!level) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    auto expansion = levels::ExpandLevel(*level, error);
    if (!expansion) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    EXPECT_EQ(ReadTextFile(content + "/scenes/course_" + name + ".json"), expansion->sceneJson)
        << "stale: run velmar-levelc content/courses/course_" << name << ".lvl content/scenes/course_" << name
        << ".json";
    return expansion;
}

}  // namespace velmar::test
