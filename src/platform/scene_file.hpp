#pragma once
// Scene files (JSON): {"name", "objects": [...]}. Each object: "id", "name", "tag", "layer" (name or number),
// "active", "parent" (id), "position", "rotation" (Euler degrees [x,y,z] or quaternion [x,y,z,w]), "scale",
// "colliders" (each a "Collider" component: {"shape": "box", ...}), "components" ([{"type", "id", "enabled",
// ...fields}]), or "template": "name" to place a copy of <template directory>/<name>.json (its root takes
// this entry's id, name, parent and pose; "overrides": [{"type", ...fields}] change its components).
// References: {"ref": "objectId"}, {"ref": "objectId", "component": "Type"}, {"ref": "componentId"},
// {"template": "name"} (a template object kept inactive in the scene, for spawning copies), or null.
// Bad files are rejected whole with one message naming file, object id and field.
#include <memory>
#include <string>

#include "platform/engine.hpp"

namespace velmar {

struct SceneFileOptions {
    // Where {"template": "name"} files are found (relative paths from the working directory).
    std::string templateDirectory = "content/templates";
};

std::unique_ptr<Scene> ReadSceneFile(Engine& engine, const std::string& path, int buildIndex,
                                     std::string& error, const SceneFileOptions& options = {});
// Same, from text (tests); `sourceName` stands for the file in messages.
std::unique_ptr<Scene> ReadSceneText(Engine& engine, const std::string& text, const std::string& sourceName,
                                     int buildIndex, std::string& error,
                                     const SceneFileOptions& options = {});

// Installs ReadSceneFile, with these options, as the engine's loader.
void UseSceneFiles(Engine& engine, SceneFileOptions options = {});

}  // namespace velmar
