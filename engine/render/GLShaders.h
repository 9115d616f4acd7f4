#pragma once

#include <epoxy/gl.h>

namespace engine::gl {

// A program from two sources; 0 (with a logged error) when either does not build.
GLuint Link(const char* vertex, const char* fragment);

// The forward renderer's programs (GLSL 330 core).
// Everything the scene draws: lit, unlit, see-through, dissolving, particles, lines.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Depth only, into the sun's shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky behind everything: a full-screen triangle at the far plane.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The finished image to the screen, with the edge filter when it is on.
extern const char* const kPostVertex;
extern const char* const kPostFragment;

} // namespace engine::gl
