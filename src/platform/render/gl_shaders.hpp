#pragma once
// The renderer's GLSL programs: their sources, and compiling and linking them.
#include <epoxy/gl.h>

#include <string>

namespace velmar::gl {

// Lit meshes, instanced; POINT_LIGHTS is defined by the prefix of each program variant.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Sprites, text, lines, particles and the UI: a texture times the vertex colour, with optional fog.
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;
// The world's backdrop bands: positions in normalised screen coordinates, drawn at the far plane (behind
// everything the level drew), a texture times the vertex colour.
extern const char* const kBackdropVertex;
extern const char* const kBackdropFragment;
// A full-screen triangle at the far plane with the sky's vertical gradient.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// The linked program, or 0 after an error line naming the program with GL's own log. `prefix` goes before
// both sources (the version line and the variant's defines, for sources that have none).
GLuint LinkProgram(const char* vs, const char* fs, const char* name, const std::string& prefix = {});

}  // namespace velmar::gl
