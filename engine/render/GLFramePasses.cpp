/*
 * Runs the GL passes around the scene: shadow maps, sky, and the off-screen image that ends up in
 * the window. Init has to succeed first, since the passes use its programs and uniform locations.
 * BeginShadows sets the shared state, static casters go into a kept map that is redrawn only when
 * their version changes, moving casters go into a second map, and EndShadows records the matrix
 * and marks the shadows ready. BeginLit supplies the framebuffer for the scene and FinishLit
 * brings its image to the screen. Targets are rebuilt when their size changes.
 */
#include "engine/render/GLFramePasses.h"

#include "engine/core/Log.h"
#include "engine/render/GLShaders.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace engine {

// Needs a current GL context. If a program fails to link it returns before looking up uniforms or
// creating buffers; programs that did link stay until Free.
bool GLFramePasses::Init() {
    shadowProgram = gl::Link(gl::kShadowVertex, gl::kShadowFragment);
    skyProgram = gl::Link(gl::kSkyVertex, gl::kSkyFragment);
    postProgram = gl::Link(gl::kPostVertex, gl::kPostFragment);
    if (!shadowProgram || !skyProgram || !postProgram) return false;
    skySky = LocateSky(skyProgram);
    shadowModelAt = glGetUniformLocation(shadowProgram, "uModel");
    shadowViewProj = glGetUniformLocation(shadowProgram, "uLightViewProj");
    shadowInstanced = glGetUniformLocation(shadowProgram, "uInstanced");
    glGenBuffers(1, &instanceVbo);
    skyInverseViewProj = glGetUniformLocation(skyProgram, "uInverseViewProj");
    skyCameraPos = glGetUniformLocation(skyProgram, "uCameraPos");
    skyToneMap = glGetUniformLocation(skyProgram, "uToneMap");
    skyExposure = glGetUniformLocation(skyProgram, "uExposure");
    postImage = glGetUniformLocation(postProgram, "uImage");
    postEdgeFilter = glGetUniformLocation(postProgram, "uEdgeFilter");
    // The sky and post passes draw without vertex attributes, but a core profile still requires a
    // bound vertex array.
    glGenVertexArrays(1, &emptyVao);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLubyte* name = glGetString(GL_RENDERER);
    // glGetString can return null, which must not reach the string constructor.
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    softwareRasteriser = renderer.find("llvmpipe") != std::string::npos ||
                         renderer.find("softpipe") != std::string::npos ||
                         renderer.find("SwiftShader") != std::string::npos;
    return true;
}

void GLFramePasses::Free() {
    FreeLitTarget();
    FreeShadowTarget(kept);
    FreeShadowTarget(moving);
    // Forgets what the kept map held, so a new, empty map is not taken for a drawn one. This
    // relies on staticVersion not being 0 for real casters.
    keptVersion = 0;
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    instanceVbo = 0;
    emptyVao = 0;
    // Zeroed handles let Free run again without deleting anything twice.
    for (GLuint* p : {&shadowProgram, &skyProgram, &postProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
}

// Works for a program that declares these names; one it lacks gives location -1, which glUniform
// calls ignore.
GLFramePasses::SkyUniforms GLFramePasses::LocateSky(GLuint program) {
    return SkyUniforms{glGetUniformLocation(program, "uSkyZenith"),
                       glGetUniformLocation(program, "uSkyHorizon"),
                       glGetUniformLocation(program, "uSkyGround"), glGetUniformLocation(program, "uSunDir"),
                       glGetUniformLocation(program, "uSunColor")};
}

void GLFramePasses::FreeLitTarget() {
    if (lit.msaaFbo) glDeleteFramebuffers(1, &lit.msaaFbo);
    if (lit.msaaColor) glDeleteRenderbuffers(1, &lit.msaaColor);
    if (lit.msaaDepth) glDeleteRenderbuffers(1, &lit.msaaDepth);
    if (lit.fbo) glDeleteFramebuffers(1, &lit.fbo);
    if (lit.color) glDeleteTextures(1, &lit.color);
    if (lit.depth) glDeleteRenderbuffers(1, &lit.depth);
    // Clears the stored size and sample count along with the handles, so the next EnsureLitTarget
    // builds anew.
    lit = LitTarget{};
}

void GLFramePasses::FreeShadowTarget(ShadowTarget& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.map) glDeleteTextures(1, &target.map);
    target = ShadowTarget{};
}

// The half-float image the scene is lit into; `samples` 0 draws into it directly.
void GLFramePasses::EnsureLitTarget(int w, int h, int samples) {
    if (lit.fbo && lit.width == w && lit.height == h && lit.samples == samples) return;
    FreeLitTarget();
    lit.width = w;
    lit.height = h;
    lit.samples = samples;
    glGenTextures(1, &lit.color);
    glBindTexture(GL_TEXTURE_2D, lit.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &lit.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, lit.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, lit.color, 0);
    // Without samples the scene draws straight into this framebuffer, so it needs its own depth.
    // With samples it only receives the resolved colour and gets none.
    if (samples == 0) {
        glGenRenderbuffers(1, &lit.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, lit.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, lit.depth);
        return;
    }
    // Renderbuffers are enough here, as these samples are only blitted, never read by a shader.
    // Colour and depth must have the same sample count for the framebuffer to be complete.
    glGenRenderbuffers(1, &lit.msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, lit.msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &lit.msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, lit.msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &lit.msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, lit.msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, lit.msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, lit.msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning(
            fmt::format("{} x multisampling is not available here; edges are filtered instead", samples));
        // Records that samples are unavailable. A caller that kept asking for 4 would miss the
        // early return at the top and repeat the failed attempt on each call.
        maxSamples = 0;
        FreeLitTarget();
        // Recurses once at most, since the 0 sample path returns before this check.
        EnsureLitTarget(w, h, 0);
    }
}

// A depth map the scene's shaders compare against; false (with a warning) when the driver
// cannot draw into one.
bool GLFramePasses::EnsureShadowTarget(ShadowTarget& target, int size) {
    if (target.fbo && target.size == size) return true;
    FreeShadowTarget(target);
    target.size = size;
    glGenTextures(1, &target.map);
    glBindTexture(GL_TEXTURE_2D, target.map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    // Linear filtering together with the compare mode lets the driver blend neighbouring
    // comparison results, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now yields the result of "reference <= stored depth" instead of the depth itself,
    // so shaders have to read the map through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.map, 0);
    // There is no colour attachment, and some drivers call the framebuffer incomplete unless both
    // colour buffers are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("The shadow map cannot be drawn into; shadows are off");
        FreeShadowTarget(target);
        return false;
    }
    return true;
}

// On false the caller should skip the other shadow steps. Both flags are cleared first, so a frame
// without shadows does not reuse the last frame's state.
bool GLFramePasses::BeginShadows(const FrameData& frame) {
    _shadowReady = false;
    _movingShadows = false;
    const ShadowState& shadow = frame.shadow;
    if (!shadow.enabled) return false;
    // A new size means a new, empty map, so the static casters have to be drawn again.
    if (kept.size != shadow.size) keptVersion = 0;
    if (!EnsureShadowTarget(kept, shadow.size)) {
        keptVersion = 0;
        return false;
    }
    // A leftover scissor box would limit the depth clear, and a closed depth mask would block it
    // altogether.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more so on steep slopes, so that lit surfaces do
    // not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, glm::value_ptr(shadow.viewProjection.m));
    glUniform1i(shadowInstanced, 0);
    return true;
}

void GLFramePasses::BindShadowTarget(const ShadowTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.size, target.size);
    glClear(GL_DEPTH_BUFFER_BIT);
}

bool GLFramePasses::BeginStaticCasters(const FrameData& frame) {
    // True means the map was just cleared and the caller must draw every static caster. With
    // version 7 kept, a frame at 7 reuses the map and a frame at 8 redraws it.
    if (keptVersion == frame.shadow.staticVersion) return false;
    keptVersion = frame.shadow.staticVersion;
    BindShadowTarget(kept);
    return true;
}

void GLFramePasses::BeginMovingCasters() {
    // Takes its size from the kept map, so BeginShadows must have run. The flag below is set only
    // once the map exists.
    if (!EnsureShadowTarget(moving, kept.size)) return;
    BindShadowTarget(moving);
    _movingShadows = true;
}

// Culling would drop the triangles of a double-sided mesh that face away from the light, leaving
// holes in its shadow.
void GLFramePasses::SetShadowCulling(bool doubleSided) {
    if (doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void GLFramePasses::DrawShadowInstances(GLuint vao, GLsizei count, const std::vector<glm::mat4>& models) {
    if (models.empty()) return;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Replaces the whole buffer on each call, so instances from an earlier draw are not
    // overwritten while the GPU may still need them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(),
                 GL_STREAM_DRAW);
    // A matrix attribute fills four locations, 4 to 7, one per column. Column 2 starts at byte 32
    // of each 64 byte matrix, and divisor 1 moves on once per instance instead of per vertex.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * column));
        glVertexAttribDivisor(4 + column, 1);
    }
    glUniform1i(shadowInstanced, 1);
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(models.size()));
    // Back to the single-model path that BeginShadows set up, so plain draws can follow.
    glUniform1i(shadowInstanced, 0);
    // The mesh's array goes back to what the scene pass expects of it.
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribDivisor(4 + column, 0);
        glDisableVertexAttribArray(4 + column);
    }
}

void GLFramePasses::EndShadows(const FrameData& frame) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    // Kept so that the maps are looked up with the same projection they were drawn with.
    _shadowMatrix = frame.shadow.viewProjection;
    _shadowTexel = frame.shadow.worldTexel;
    _shadowReady = true;
}

void GLFramePasses::SetSkyUniforms(const SkyUniforms& at, const FrameData& frame) {
    // Approximates the sRGB to linear conversion: 0.5 becomes about 0.22.
    auto linear = [](const Color& c) {
        return glm::vec3(std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f));
    };
    glm::vec3 zenith = linear(frame.sky.zenith), horizon = linear(frame.sky.horizon),
              ground = linear(frame.sky.ground);
    glUniform3fv(at.zenith, 1, glm::value_ptr(zenith));
    glUniform3fv(at.horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(at.ground, 1, glm::value_ptr(ground));
    // The light's direction is the way it travels, so it is negated to point at the sun. Without a
    // light, up is a placeholder and the sun colour is black.
    Vector3 toSun = frame.lighting.hasLight ? -frame.lighting.direction.Normalized() : Vector3::up;
    glUniform3f(at.sunDir, toSun.x, toSun.y, toSun.z);
    Color sun = frame.lighting.hasLight ? frame.lighting.color * frame.lighting.intensity : Color::black;
    glUniform3f(at.sunColor, sun.r, sun.g, sun.b);
}

void GLFramePasses::DrawSky(const FrameData& frame, const CameraView& view) {
    glUseProgram(skyProgram);
    SetSkyUniforms(skySky, frame);
    // Takes clip-space positions back to world space, from which a view direction per pixel can be
    // found.
    Matrix4x4 inverse = (view.projection * view.view).inverse();
    glUniformMatrix4fv(skyInverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse.m));
    glUniform3f(skyCameraPos, view.position.x, view.position.y, view.position.z);
    glUniform1i(skyToneMap, frame.features.toneMapping ? 1 : 0);
    glUniform1f(skyExposure, frame.exposure);
    // The sky must not write depth, or it could hide what is drawn after it. The mask is opened
    // again at the end, as later depth clears need it.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

GLuint GLFramePasses::BeginLit(int width, int height, int samples) {
    EnsureLitTarget(width, height, samples);
    // Decided by lit.samples, not the argument, because the fallback may have reduced it to 0.
    // EnsureLitTarget binds nothing when it reuses a target, so the caller has to bind the result.
    return lit.samples > 0 ? lit.msaaFbo : lit.fbo;
}

void GLFramePasses::FinishLit(const FrameData& frame, int screenWidth, int screenHeight) {
    (void)frame;
    if (lit.samples > 0) {
        // Resolved, then stretched to the window when the render scale is not 1.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, lit.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, lit.fbo);
        // A blit from a multisampled buffer may not scale, so the samples are resolved at equal
        // size first and the second blit does the stretching.
        glBlitFramebuffer(0, 0, lit.width, lit.height, 0, 0, lit.width, lit.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, lit.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, lit.width, lit.height, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    // Depth, blend, cull, stencil or scissor state left by the scene could reject or alter parts
    // of the full-window triangle.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(postProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lit.color);
    glUniform1i(postImage, 0);
    // This path has no samples to smooth edges, so the post shader's edge filter is switched on
    // instead.
    glUniform1i(postEdgeFilter, 1);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace engine
