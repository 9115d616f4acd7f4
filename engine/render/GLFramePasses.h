#pragma once

#include "engine/core/Matrix4x4.h"
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <vector>

namespace engine {

// The forward renderer's passes around the scene (OpenGL 3.3, on the renderer's context):
// the sun's shadow map, the sky, and the anti-aliased image: drawn multisampled and
// resolved where the GPU multisamples, else drawn plain and put on the screen through the
// edge filter.
class GLFramePasses {
public:
    struct SkyUniforms {
        GLint zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1;
    };

    // Builds the programs; false (with a logged error) when they do not build.
    bool Init();
    void Free();

    // The sky's colours and the sun, for any program that includes the sky's function.
    static SkyUniforms LocateSky(GLuint program);
    static void SetSkyUniforms(const SkyUniforms& at, const FrameData& frame);

    // The sun's shadows come from two maps with the same light box: one of the casters that
    // stand still, kept from frame to frame and redrawn only when they or the box change,
    // and one of the rest, drawn every frame. False when there is no shadow this frame.
    bool BeginShadows(const FrameData& frame);
    // Binds the kept map, cleared, when it must be redrawn for this frame (true).
    bool BeginStaticCasters(const FrameData& frame);
    // Binds the map of the moving casters, cleared.
    void BeginMovingCasters();
    // Every caster of one mesh (its vertex array and index count) in one draw.
    void DrawShadowInstances(GLuint vao, GLsizei count, const std::vector<glm::mat4>& models);
    // Back faces are left out of the shadow (the front faces are nearer the light) unless
    // the material shows both sides.
    static void SetShadowCulling(bool doubleSided);
    // The model matrix's uniform for casters drawn one by one.
    GLint shadowModel() const { return shadowModelAt; }
    void EndShadows(const FrameData& frame);
    bool shadowReady() const { return _shadowReady; }
    GLuint shadowMap() const { return kept.map; }
    bool movingShadows() const { return _movingShadows; }
    GLuint movingShadowMap() const { return moving.map; }
    const Matrix4x4& shadowMatrix() const { return _shadowMatrix; }
    float shadowTexel() const { return _shadowTexel; }

    // Behind everything drawn so far: only where the depth is still clear.
    void DrawSky(const FrameData& frame, const CameraView& view);

    // Multisampling for anti-aliasing: 4 samples, none where the driver has none or runs
    // them in software (a CPU rasteriser pays for every sample; the edge filter costs far
    // less there).
    int samplesWanted() const { return softwareRasteriser ? 0 : std::min(4, maxSamples); }
    // The framebuffer to light the scene into at that size.
    GLuint BeginLit(int width, int height, int samples);
    // Resolves it and draws it onto the window's framebuffer through the post pass.
    void FinishLit(const FrameData& frame, int screenWidth, int screenHeight);

private:
    struct LitTarget {
        GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
    };

    struct ShadowTarget {
        GLuint fbo = 0, map = 0;
        int size = 0;
    };

    void FreeLitTarget();
    static void FreeShadowTarget(ShadowTarget& target);
    void EnsureLitTarget(int w, int h, int samples);
    static bool EnsureShadowTarget(ShadowTarget& target, int size);
    void BindShadowTarget(const ShadowTarget& target);

    GLuint shadowProgram = 0, skyProgram = 0, postProgram = 0;
    SkyUniforms skySky;
    GLint shadowModelAt = -1, shadowViewProj = -1, shadowInstanced = -1;
    GLuint instanceVbo = 0;
    GLint skyInverseViewProj = -1, skyCameraPos = -1, skyToneMap = -1, skyExposure = -1;
    GLint postImage = -1, postEdgeFilter = -1;
    GLuint emptyVao = 0; // full-screen triangles make their corners from the vertex id
    ShadowTarget kept, moving;
    uint64_t keptVersion = 0; // the still casters' version the kept map holds (0: none)
    bool _shadowReady = false, _movingShadows = false;
    Matrix4x4 _shadowMatrix;
    float _shadowTexel = 0;
    LitTarget lit;
    int maxSamples = 0;
    bool softwareRasteriser = false;
};

} // namespace engine
