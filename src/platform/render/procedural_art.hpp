#pragma once
// All art generated at start-up lives here: the hero's sprite sheet, level textures and the world
// palettes. Real art can replace any of it by producing the same structures from files.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/backdrop_art.hpp"
#include "platform/render/image.hpp"
#include "platform/render/render_types.hpp"
#include "platform/render/sprite_sheet.hpp"

namespace velmar {

// Every sprite state the hero shows, in a fixed order.
const std::vector<std::string>& HeroSpriteStates();
SpriteSheet GenerateHeroSpriteSheet();

// Seamless square textures by name: "grass", "dirt", "stone", "wood", "bark", "moss", "marble", "bronze",
// "checker" (a finish flag).
const std::vector<std::string>& LevelTextureNames();
// An empty image (and an error naming it) for unknown names.
Image GenerateLevelTexture(std::string_view name, int size = 128);

struct SurfaceStyle {
    std::string texture;     // side faces
    std::string topTexture;  // faces pointing up
    Color tint;
    float lip = 0.0f;  // world units of the top texture shown down the sides (a grass edge)
};

struct WorldTheme {
    int world = 1;
    std::string name;
    Environment environment;
    DirectionalLight sun;
    SurfaceStyle ground;    // the solid level geometry
    SurfaceStyle wall;      // walls and pillars
    SurfaceStyle platform;  // one-way planks, ladders, movers
    Color accent;           // props (hay, leaves, gold)
    Color hazard;
    Color water;
    std::vector<BackdropLayer> backdrop;  // far to near; textures "backdrop<world>_<index>"
};

// Worlds 1 (Cross Plains), 2 (Woodlands), 3 (Olympia); other numbers get world 1's theme.
WorldTheme ThemeForWorld(int world);

}  // namespace velmar
