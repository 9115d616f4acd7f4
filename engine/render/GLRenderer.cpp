/*
 * Draws a prepared frame into a window with OpenGL, then paints the ImGui overlays over it.
 * GLRenderer passes its work to Impl, which keeps GPU copies of meshes, textures and render
 * textures by uid and refreshes a copy when its recorded version differs from the source's. A
 * frame runs in a fixed order: shadow maps, camera views, the resolve or stretch onto the window,
 * overlays, and at last Present. The steps share the context's bindings, masks and current
 * program, so moving one means checking what state it inherits and what it leaves behind.
 */
#include "engine/render/GLRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Decal.h"
#include "engine/render/GLFramePasses.h"
#include "engine/render/GLShaders.h"
#include "engine/render/ImGuiHost.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <map>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {
namespace {

// Mesa's software rasteriser keeps a few objects from its first draws that it never
// frees, in a driver library it unloads before the leak check runs (so the reports
// cannot even be matched by name). Sanitizer builds do not count allocations made while
// the renderer works with the driver (the 3D pass, uploads, presenting); the interface
// painting in between is still checked.
struct DriverCalls {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker counts these calls per thread, so guards may nest: OverlayTexture opens one
    // of its own whoever calls it, and counting resumes when the outermost guard ends.
    DriverCalls() {
        __lsan_disable();
    }
    ~DriverCalls() {
        __lsan_enable();
    }
#else
    DriverCalls() {}
    ~DriverCalls() {}
#endif
    // A copy would call the enable function a second time for one disable, and the pair must
    // balance.
    DriverCalls(const DriverCalls&) = delete;
    DriverCalls& operator=(const DriverCalls&) = delete;
};

// Position and normal take 12 bytes each, uv 8 and colour 4, which makes 36. Padding or a new
// field would change the stride, and a new field would also need an attribute in
// SetupVertexLayout.
static_assert(sizeof(DynamicVertex) == 36, "vertex layout must stay packed for the GPU");

// Records the attributes in the vertex array bound at the moment, reading from the buffer bound to
// GL_ARRAY_BUFFER. The caller must bind both first; Init and Upload do so. Locations 0 to 3 have
// to agree with the inputs of the vertex shaders.
void SetupVertexLayout() {
    const GLsizei stride = sizeof(DynamicVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE normalises the bytes, so the shader receives 255 as 1.0 and 0 as 0.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
}

// The inverse transpose keeps normals at right angles to the surface under uneven scaling. For a
// model scaled by (2, 1, 1) it scales normals by (0.5, 1, 1). Dropping to 3 x 3 leaves the
// translation out, and the length is not kept at 1. The model must have an inverse, so no axis may
// be scaled to zero.
glm::mat3 NormalMatrix(const Matrix4x4& model) {
    return glm::transpose(glm::inverse(glm::mat3(model.m)));
}

} // namespace

// Holds the GL objects and the per-frame scratch data. Its address is handed to RenderTexture as
// the readback's user pointer, so it must stay in one place for its whole life; the unique_ptr in
// GLRenderer sees to that.
struct GLRenderer::Impl {
    Window& window;
    ImGuiHost& imgui;
    GLuint program = 0;
    // Uniform locations in the scene program, filled once by Init. A name the linked program does
    // not use gives -1, and GL ignores values set at -1.
    struct {
        GLint model, viewProj, normalMatrix, mainST, noiseST, outlinePixels, viewportSize, color, mainTex,
            noiseTex, hasNoiseTex, lit, noiseMultiplies, flat, dissolve, edgeColor, edgeWidth, emission,
            lightDir, lightColor, ambient, groundAmbient, cameraPos, worldTexScale, specular, fade, toneMap,
            exposure, shadows, receiveShadows, shadowMatrix, shadowTexel, shadowMap, movingShadowMap,
            movingShadows, fog, fogDensity, fogStart;
    } u{};
    GLFramePasses passes;
    GLFramePasses::SkyUniforms sceneSky{};
    // Keyed by renderer address, which is only good within a frame, so DrawScene empties it before
    // anything is skinned.
    std::unordered_map<const Renderer*, std::vector<DynamicVertex>> skinned; // this frame's skinning

    // A mesh's buffers on the GPU. A zero vao means nothing has been uploaded yet, and version is
    // the mesh version the buffers were filled from. The weak pointer lets Prune see that the mesh
    // is gone without keeping it alive.
    struct GpuMesh {
        std::weak_ptr<Mesh> mesh;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t version = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> texture;
        GLuint id = 0;
        uint64_t version = 0;
    };
    // A framebuffer with a colour texture and a depth-stencil buffer. It serves render textures
    // and, with the texture pointer left empty, the scaled scene image. A zero fbo means it must
    // be built.
    struct GpuTarget {
        std::weak_ptr<Texture> texture;
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        uint64_t uploadedVersion = 0; // the CPU pixels last copied in (video frames, clears)
    };
    // DrawCasters holds pointers to these values across further insertions. That works because an
    // unordered_map does not move its elements when it rehashes; a flat container would break it.
    std::unordered_map<uint64_t, GpuMesh> meshes;
    // This pass's casters by mesh and whether they show both sides.
    std::map<std::pair<GpuMesh*, bool>, std::vector<glm::mat4>> shadowBatches;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<uint64_t, GpuTarget> targets;
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
    GpuTarget scene; // the 3D image at the render scale
    // One white pixel, bound in place of a missing texture, so sampling gives 1 in each channel.
    GLuint white = 0;
    // Scratch for lines, trails, particles and decals: filled and drawn for one renderer at a
    // time, then reused.
    DynamicGeometry geometry;
    // Scratch for Upload, kept between calls so its memory is reused.
    std::vector<DynamicVertex> upload;
    std::vector<Vector3> skinPositions, skinNormals;
    Connection eventsConnection;
    bool imguiReady = false;
    int frames = 0;
    // DrawScene sets these; PaintOverlays and ReadScreenPixels rely on them afterwards. They stay
    // zero until the first frame.
    int width = 0, height = 0; // drawable size this frame

    Impl(Window& w, ImGuiHost& host) : window(w), imgui(host) {}

    // Needs the window's context, which it makes current first. False means a shader program did
    // not build and the renderer cannot be used. An overlay that fails to start is only logged,
    // and the 3D scene still draws.
    bool Init() {
        window.MakeCurrent();
        program = gl::Link(gl::kSceneVertex, gl::kSceneFragment);
        if (!program || !passes.Init()) return false;
        auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
        u.model = at("uModel");
        u.viewProj = at("uViewProj");
        u.normalMatrix = at("uNormalMatrix");
        u.mainST = at("uMainST");
        u.noiseST = at("uNoiseST");
        u.outlinePixels = at("uOutlinePixels");
        u.viewportSize = at("uViewportSize");
        u.color = at("uColor");
        u.mainTex = at("uMainTex");
        u.noiseTex = at("uNoiseTex");
        u.hasNoiseTex = at("uHasNoiseTex");
        u.lit = at("uLit");
        u.noiseMultiplies = at("uNoiseMultiplies");
        u.flat = at("uFlat");
        u.dissolve = at("uDissolve");
        u.edgeColor = at("uEdgeColor");
        u.edgeWidth = at("uEdgeWidth");
        u.emission = at("uEmission");
        u.lightDir = at("uLightDir");
        u.lightColor = at("uLightColor");
        u.ambient = at("uAmbient");
        u.groundAmbient = at("uGroundAmbient");
        u.cameraPos = at("uCameraPos");
        u.worldTexScale = at("uWorldTexScale");
        u.specular = at("uSpecular");
        u.fade = at("uFade");
        u.toneMap = at("uToneMap");
        u.exposure = at("uExposure");
        u.shadows = at("uShadows");
        u.receiveShadows = at("uReceiveShadows");
        u.shadowMatrix = at("uShadowMatrix");
        u.shadowTexel = at("uShadowTexel");
        u.shadowMap = at("uShadowMap");
        u.movingShadowMap = at("uMovingShadowMap");
        u.movingShadows = at("uMovingShadows");
        u.fog = at("uFog");
        u.fogDensity = at("uFogDensity");
        u.fogStart = at("uFogStart");
        sceneSky = GLFramePasses::LocateSky(program);

        glGenVertexArrays(1, &dynamicVao);
        glGenBuffers(1, &dynamicVbo);
        glGenBuffers(1, &dynamicIbo);
        // The vertex array remembers the index buffer bound while it is bound itself, so
        // DrawDynamic gets dynamicIbo back just by binding the array. Unbinding it below keeps
        // later index buffer bindings out of it.
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo);
        SetupVertexLayout();
        glBindVertexArray(0);

        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const uint8_t pixel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The texture has a single level, and the default minifying filter expects mipmaps;
        // without this line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        imgui.MakeCurrent();
        imguiReady = ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext()) &&
                     ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!imguiReady) Log::Error("The overlay renderer did not start; the interface will not show");
        ImGuiHost* host = &imgui;
        // ImGui works on one global current context, so the handler selects this host's before
        // passing the event on. The connection is kept because ~Impl must remove the handler.
        eventsConnection = window.events.Add([host](const SDL_Event& event) {
            host->MakeCurrent();
            ImGui_ImplSDL2_ProcessEvent(&event);
        });
        // Lets a RenderTexture fetch its pixels from the GPU through this object; ~Impl withdraws
        // it again.
        RenderTexture::SetReadback(&Impl::ReadBackTarget, this);
        // Reading the error also clears it, so one raised during start-up is reported here and not
        // blamed on a later check.
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) Log::Warning(fmt::format("OpenGL reported 0x{:x} while starting", error));
        return true;
    }

    // Cuts the outside callbacks first, so neither a readback nor an event can reach a
    // half-destroyed object, then makes the context current for the GL deletions. It also runs
    // after a failed Init, hence the tests of imguiReady and program; GL's delete calls for
    // buffers, arrays and textures skip zero names.
    ~Impl() {
        RenderTexture::SetReadback(nullptr, nullptr);
        window.events.Remove(eventsConnection);
        window.MakeCurrent();
        if (imguiReady) {
            imgui.MakeCurrent();
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        for (auto& [id, mesh] : meshes)
            FreeMesh(mesh);
        for (auto& [id, texture] : textures)
            glDeleteTextures(1, &texture.id);
        for (auto& [id, target] : targets)
            FreeTarget(target);
        FreeTarget(scene);
        passes.Free();
        glDeleteVertexArrays(1, &dynamicVao);
        glDeleteBuffers(1, &dynamicVbo);
        glDeleteBuffers(1, &dynamicIbo);
        glDeleteTextures(1, &white);
        if (program) glDeleteProgram(program);
    }

    // Leaves the old names in the struct, so the entry must be dropped afterwards. Prune erases
    // it, and in the destructor the whole map goes.
    static void FreeMesh(GpuMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
    }
    static void FreeTarget(GpuTarget& target) {
        if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
        if (target.color) glDeleteTextures(1, &target.color);
        if (target.depth) glDeleteRenderbuffers(1, &target.depth);
        // The reset clears fbo, which is what EnsureTarget and EnsureScene test to decide on a
        // rebuild. It also clears the size and the weak pointer, so both fill those in after
        // freeing.
        target = GpuTarget{};
    }

    // The sun's maps: every caster once, with one program and no material state; the still
    // ones only when their kept map is out of date.
    void DrawShadowPass(const FrameData& frame) {
        if (!passes.BeginShadows(frame)) return;
        const std::vector<Renderer*>& casters = frame.shadow.casters;
        // Still casters come first in the list and staticCount says how many. With 10 casters and
        // a count of 7, the first 7 go to the kept map and 3 to the moving one. A count of 12 is
        // cut to 10, which leaves no moving casters and keeps the pointers inside the list.
        const size_t still = std::min(frame.shadow.staticCount, casters.size());
        // Skipping the draw when this returns false is what saves the work: the kept map already
        // holds these casters.
        if (passes.BeginStaticCasters(frame)) DrawCasters(casters.data(), casters.data() + still);
        if (still < casters.size()) {
            passes.BeginMovingCasters();
            // Asked after BeginMovingCasters, so the answer reflects what that call has just set
            // up.
            if (passes.movingShadows()) DrawCasters(casters.data() + still, casters.data() + casters.size());
        }
        passes.EndShadows(frame);
    }

    // One double-sided material makes the whole renderer count as double-sided, because a caster
    // is drawn in one go and not material by material. Empty material slots are passed over.
    static bool DoubleSided(const Renderer& renderer) {
        const auto& materials = renderer.sharedMaterials();
        return std::any_of(materials.begin(), materials.end(),
                           [](const MaterialPtr& m) { return m && m->doubleSided(); });
    }

    // Draws the casters from begin up to, not including, end into the shadow map bound at the
    // moment. Plain meshes are gathered first and drawn in instanced batches at the end; skinned
    // meshes are drawn at once, since each has vertices of its own.
    void DrawCasters(Renderer* const* begin, Renderer* const* end) {
        // Meshes by their GPU copy and sidedness: one instanced draw for all the casters of each.
        for (auto& [key, models] : shadowBatches)
            models.clear();
        for (Renderer* const* at = begin; at != end; ++at) {
            Renderer* renderer = *at;
            if (renderer->kind() == RendererKind::Mesh) {
                auto& meshRenderer = static_cast<MeshRenderer&>(*renderer);
                if (!meshRenderer.mesh()) continue;
                // Uploading here, before the batches are drawn, also fills in the vao and count
                // that DrawShadowInstances is given below.
                GpuMesh* gpu = Upload(*meshRenderer.mesh());
                shadowBatches[{gpu, DoubleSided(*renderer)}].push_back(
                    renderer->transform().localToWorldMatrix().m);
            } else if (renderer->kind() == RendererKind::SkinnedMesh) {
                auto& skin = static_cast<SkinnedMeshRenderer&>(*renderer);
                if (!skin.sharedMesh()) continue;
                GLFramePasses::SetShadowCulling(DoubleSided(skin));
                // The skinned vertices are already in world space, so the model matrix must do
                // nothing.
                glUniformMatrix4fv(passes.shadowModel(), 1, GL_FALSE, glm::value_ptr(Matrix4x4::identity.m));
                DrawDynamic(SkinnedVertices(skin), skin.sharedMesh()->triangles);
            }
        }
        for (auto it = shadowBatches.begin(); it != shadowBatches.end();) {
            // Testing for empty before touching the key matters: Prune may have freed the mesh
            // behind an unused key. A list that is not empty was filled in this call, so its
            // pointer is current.
            if (it->second.empty()) {
                it = shadowBatches.erase(it); // a mesh no caster uses any more
                continue;
            }
            GLFramePasses::SetShadowCulling(it->first.second);
            passes.DrawShadowInstances(it->first.first->vao, it->first.first->count, it->second);
            ++it;
        }
    }

    // The skinned mesh in world space, skinned once a frame for both passes.
    const std::vector<DynamicVertex>& SkinnedVertices(SkinnedMeshRenderer& skin) {
        auto [it, fresh] = skinned.try_emplace(&skin);
        if (fresh) {
            skin.SkinToWorld(skinPositions, skinNormals);
            FillVertices(*skin.sharedMesh(), it->second, &skinPositions, &skinNormals);
        }
        return it->second;
    }

    // Drops the GPU copies of meshes and textures nobody holds any more.
    void Prune() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            // The cache holds weak pointers, so an expired one means the last owner has let go.
            // Erasing returns the next element, which is why the iterator only advances by hand in
            // the other branch.
            if (it->second.mesh.expired()) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.texture.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (it->second.texture.expired()) {
                FreeTarget(it->second);
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Packs a mesh's separate arrays into the GPU layout. Given positions or normals replace the
    // mesh's own and must have at least as many entries as it has vertices. Where the mesh's own
    // optional arrays are too short, a vertex gets an up normal, a zero uv or white.
    static void FillVertices(const Mesh& mesh, std::vector<DynamicVertex>& out,
                             const std::vector<Vector3>* positions, const std::vector<Vector3>* normals) {
        out.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            DynamicVertex& v = out[i];
            v.position = positions ? (*positions)[i] : mesh.vertices[i];
            v.normal = normals ? (*normals)[i] : (i < mesh.normals.size() ? mesh.normals[i] : Vector3::up);
            v.uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2::zero;
            v.color = i < mesh.colors.size() ? mesh.colors[i] : Color32(255, 255, 255, 255);
        }
    }

    // Returns the mesh's GPU copy, filling it on first use or after a version change. When it has
    // to fill, the mesh's vertex array is left bound, so a caller must bind the array it wants
    // before drawing.
    GpuMesh* Upload(Mesh& mesh) {
        GpuMesh& gpu = meshes[mesh.uid()];
        if (gpu.vao && gpu.version == mesh.version()) return &gpu;
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
            SetupVertexLayout();
        } else {
            glBindVertexArray(gpu.vao);
            // Binding the vertex array brings back its index buffer but not GL_ARRAY_BUFFER, which
            // is outside its state, so the vertex buffer is bound separately before the data goes
            // in.
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        }
        // The mesh must be owned by a shared_ptr. Otherwise this pointer is empty and the next
        // Prune throws the copy away.
        gpu.mesh = mesh.weak_from_this();
        FillVertices(mesh, upload, nullptr, nullptr);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(DynamicVertex)),
                     upload.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)), mesh.triangles.data(),
                     GL_STATIC_DRAW);
        gpu.count = static_cast<GLsizei>(mesh.triangles.size());
        gpu.version = mesh.version();
        return &gpu;
    }

    // Brings the GPU side of a render texture up to date: rebuilds it when the size changed,
    // copies in pixels written on the CPU, then carries out a clear still waiting. Both the
    // drawing into a target and the sampling of it come through here.
    GpuTarget& EnsureTarget(RenderTexture& texture) {
        GpuTarget& target = targets[texture.uid()];
        if (target.fbo && (target.width != texture.width() || target.height != texture.height()))
            FreeTarget(target);
        if (!target.fbo) {
            target.texture = texture.weak_from_this();
            target.width = texture.width();
            target.height = texture.height();
            glGenTextures(1, &target.color);
            glBindTexture(GL_TEXTURE_2D, target.color);
            // The image starts with the CPU pixels, so the texture must hold width x height x 4
            // bytes. What was put there before the first draw is not lost.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.width, target.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, texture.pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenRenderbuffers(1, &target.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target.width, target.height);
            // The framebuffer stays bound after it is built, so a caller that draws must bind the
            // one it wants afterwards, as DrawView and ReadBackTarget do.
            glGenFramebuffers(1, &target.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      target.depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error(fmt::format("The render texture {} x {} cannot be drawn into", target.width,
                                       target.height));
            texture.TakePendingClear(); // the upload above carried the cleared pixels
            target.uploadedVersion = texture.version();
        }
        if (target.uploadedVersion != texture.version()) {
            // Pixels written on the CPU (a video frame, a clear) replace what is there.
            glBindTexture(GL_TEXTURE_2D, target.color);
            // Rows are packed with no padding between them, so the alignment is set to 1 and not
            // left to an earlier upload.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            texture.pixels().data());
            target.uploadedVersion = texture.version();
            // The pixels just copied replace the whole image, so a waiting clear is taken and
            // dropped; left waiting, it would wipe them below.
            texture.TakePendingClear();
        }
        if (auto clear = texture.TakePendingClear()) {
            // A clear may be needed while another framebuffer is being drawn into, so the current
            // binding is saved here and put back afterwards.
            GLint previous = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
            // A clear obeys the scissor box and the colour and depth masks. All are opened so that
            // it reaches the whole target.
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glClearColor(clear->r, clear->g, clear->b, clear->a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        }
        return target;
    }

    // Copies a target's GPU image into the texture's CPU pixels. Rows stay in GL's order, the
    // bottom one first, which is also the order in which EnsureTarget uploads them. It ends with
    // the window's framebuffer bound.
    static bool ReadBackTarget(void* user, RenderTexture& texture) {
        DriverCalls driver;
        auto* self = static_cast<Impl*>(user);
        self->window.MakeCurrent();
        GpuTarget& target = self->EnsureTarget(texture);
        std::vector<Color32> pixels(static_cast<size_t>(target.width) * static_cast<size_t>(target.height));
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        texture.SetPixels(std::move(pixels));
        texture.TakePendingClear();
        // Taken after SetPixels, so EnsureTarget finds the versions equal and does not send back
        // the pixels that were just read.
        target.uploadedVersion = texture.version();
        return true;
    }

    GLuint TextureId(const std::shared_ptr<Texture>& texture) {
        return texture ? TextureId(*texture) : white;
    }

    // Returns the GL name to sample. Render textures go through their target, so the image is the
    // one drawn on the GPU; others are uploaded on first use and after a version change. An upload
    // binds the texture to the active unit, so the caller picks the unit first.
    GLuint TextureId(const Texture& texture) {
        if (texture.isRenderTexture()) {
            // Sampling may have to build or refresh the target, which changes the texture's
            // pending state, hence the cast.
            auto& target = const_cast<RenderTexture&>(static_cast<const RenderTexture&>(texture));
            return EnsureTarget(target).color;
        }
        GpuTexture& gpu = textures[texture.uid()];
        if (gpu.id && gpu.version == texture.version()) return gpu.id;
        if (!gpu.id) glGenTextures(1, &gpu.id);
        // If no shared_ptr owns the texture, lock gives null and the next Prune deletes the GPU
        // copy. The cast only drops the const that comes with the const reference.
        gpu.texture = std::const_pointer_cast<Texture>(texture.weak_from_this().lock());
        gpu.version = texture.version();
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.pixels().data());
        // Filter and wrap modes are applied during an upload only, so a change to them reaches the
        // GPU together with a new version. Point textures get no mipmaps, and their minifying
        // filter must then be one that does not ask for them.
        bool point = texture.filterMode() == FilterMode::Point;
        if (!point) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        GLint wrap = texture.wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return gpu.id;
    }

    // Keeps one image for drawing at a render scale other than 1 and rebuilds it when the size
    // changes. Its contents start undefined, so DrawScene clears it before use. The new
    // framebuffer is left bound.
    void EnsureScene(int w, int h) {
        if (scene.fbo && scene.width == w && scene.height == h) return;
        FreeTarget(scene);
        scene.width = w;
        scene.height = h;
        glGenTextures(1, &scene.color);
        glBindTexture(GL_TEXTURE_2D, scene.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &scene.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, scene.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &scene.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scene.depth);
    }

    // --- drawing -------------------------------------------------------------------

    void ApplyMaterial(const Material& material, bool dynamic, float fade) {
        switch (material.blendMode()) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces still test depth but do not write it, so one does not hide another
            // drawn after it.
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
        }
        // Lines, trails, particles and decals are drawn from both sides whatever the material
        // says.
        if (dynamic || material.doubleSided())
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);

        ShaderKind shader = material.shader();
        Color color = material.color();
        // Scales the local copy and not the material: an alpha of 0.8 with a fade of 0.5 is sent
        // as 0.4.
        color.a *= fade;
        glUniform4f(u.color, color.r, color.g, color.b, color.a);
        int mainId = material.mainTextureId();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureId(material.GetTexture(mainId)));
        Vector2 scale = material.GetTextureScale(mainId), offset = material.GetTextureOffset(mainId);
        glUniform4f(u.mainST, scale.x, scale.y, offset.x, offset.y);
        auto noise = material.GetTexture(Material::NoiseId());
        // The unit is chosen before TextureId runs, because an upload inside it binds to the
        // active unit. In the other order a new noise texture would push the main texture out of
        // unit 0.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, TextureId(noise));
        glActiveTexture(GL_TEXTURE0);
        Vector2 noiseScale = material.GetTextureScale(Material::NoiseId());
        Vector2 noiseOffset = material.GetTextureOffset(Material::NoiseId());
        glUniform4f(u.noiseST, noiseScale.x, noiseScale.y, noiseOffset.x, noiseOffset.y);
        glUniform1i(u.hasNoiseTex, noise ? 1 : 0);
        bool lit =
            shader == ShaderKind::Lit || shader == ShaderKind::Transparent || shader == ShaderKind::Dissolve;
        glUniform1i(u.lit, lit ? 1 : 0);
        glUniform1f(u.worldTexScale,
                    material.HasProperty(WorldTexScaleId()) ? material.GetFloat(WorldTexScaleId()) : 0.0f);
        glUniform1f(u.specular, material.HasProperty(SpecularId()) ? material.GetFloat(SpecularId()) : 0.2f);
        glUniform1i(u.noiseMultiplies, shader == ShaderKind::Line ? 1 : 0);
        glUniform1i(u.flat, 0);
        if (shader == ShaderKind::Dissolve) {
            // The other shader kinds send -1 to turn dissolving off. Holding the amount at 0 or
            // above keeps a material's value, say -0.1, out of that range.
            glUniform1f(u.dissolve, Mathf::Max(0.0f, material.GetFloat(Material::DissolveId())));
            Color edge = material.GetColor(Material::EdgeColorId());
            glUniform4f(u.edgeColor, edge.r, edge.g, edge.b, edge.a);
            glUniform1f(u.edgeWidth, material.GetFloat(Material::EdgeWidthId()));
        } else {
            glUniform1f(u.dissolve, -1.0f);
        }
        Color emission = material.HasProperty(Material::EmissionColorId())
                             ? material.GetColor(Material::EmissionColorId())
                             : Color::black;
        glUniform3f(u.emission, emission.r, emission.g, emission.b);
    }

    // The name is turned into an id on the first call and remembered, so drawing does not repeat
    // the lookup for each item.
    static int WorldTexScaleId() {
        static const int id = Material::PropertyToID(Material::kWorldTextureScale);
        return id;
    }
    static int SpecularId() {
        static const int id = Material::PropertyToID(Material::kSpecular);
        return id;
    }

    // GL_FALSE because glm stores matrices by column, as GL expects. The normal matrix is set
    // together with the model so the two cannot disagree.
    void SetModel(const Matrix4x4& model) {
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model.m));
        glm::mat3 normal = NormalMatrix(model);
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    }

    // Sends the geometry to the one shared dynamic buffer and draws it at once. The next call
    // replaces the contents, so the data cannot be drawn again without sending it again. Indices
    // count from the start of the given vertices.
    void DrawDynamic(const std::vector<DynamicVertex>& vertices, const std::vector<uint32_t>& indices) {
        if (indices.empty()) return;
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        // Giving the buffer new storage for each draw lets the driver keep the old storage for
        // draws still under way, so it need not wait for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DynamicVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    }

    // Geometry of a renderer without touching material state (also used for outlines).
    void DrawGeometry(Renderer& renderer, const CameraView& view) {
        switch (renderer.kind()) {
        case RendererKind::Mesh: {
            auto& meshRenderer = static_cast<MeshRenderer&>(renderer);
            if (!meshRenderer.mesh()) return;
            GpuMesh* gpu = Upload(*meshRenderer.mesh());
            SetModel(renderer.transform().localToWorldMatrix());
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
            break;
        }
        case RendererKind::SkinnedMesh: {
            auto& skinned = static_cast<SkinnedMeshRenderer&>(renderer);
            if (!skinned.sharedMesh()) return;
            SetModel(Matrix4x4::identity);
            // Usually the shadow pass has skinned it already. The local variable hides the member
            // map of the same name here; SkinnedVertices uses the member.
            DrawDynamic(SkinnedVertices(skinned), skinned.sharedMesh()->triangles);
            break;
        }
        case RendererKind::Line:
        case RendererKind::Trail:
        case RendererKind::Particles:
        case RendererKind::Decal: {
            geometry.Clear();
            if (renderer.kind() == RendererKind::Line)
                static_cast<LineRenderer&>(renderer).BuildGeometry(view.position, geometry);
            else if (renderer.kind() == RendererKind::Trail)
                static_cast<TrailRenderer&>(renderer).BuildGeometry(view.position, geometry);
            else if (renderer.kind() == RendererKind::Particles)
                static_cast<ParticleSystem&>(renderer).BuildGeometry(view.camera->transform().rotation(),
                                                                     geometry);
            else
                static_cast<Decal&>(renderer).BuildGeometry(geometry);
            // The built geometry is drawn with no model transform, so its vertices count as world
            // space.
            SetModel(Matrix4x4::identity);
            DrawDynamic(geometry.vertices, geometry.indices);
            break;
        }
        }
    }

    void DrawItems(const std::vector<DrawItem>& items, const CameraView& view) {
        for (const DrawItem& item : items) {
            Renderer& renderer = *item.renderer;
            bool dynamic =
                renderer.kind() != RendererKind::Mesh && renderer.kind() != RendererKind::SkinnedMesh;
            // Two fades are at work: a decal's own factor goes into the material's alpha, while
            // the renderer's fade is sent to the shader apart from it.
            float fade =
                renderer.kind() == RendererKind::Decal ? static_cast<Decal&>(renderer).fadeFactor() : 1.0f;
            ApplyMaterial(*item.material, dynamic, fade);
            glUniform1f(u.fade, renderer.fade());
            glUniform1i(u.receiveShadows, renderer.receiveShadows() ? 1 : 0);
            if (renderer.kind() == RendererKind::Decal) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Both values are negative, which pulls the decal towards the camera in depth, so
                // it passes the test against the surface it lies on and does not flicker with it.
                glPolygonOffset(-1.0f, -4.0f);
                // ApplyMaterial turns depth writes on for opaque materials; a decal must not write
                // its shifted depth, so this has to come after it.
                glDepthMask(GL_FALSE);
            }
            DrawGeometry(renderer, view);
            if (renderer.kind() == RendererKind::Decal) glDisable(GL_POLYGON_OFFSET_FILL);
        }
        // The last item may have been blended. Later passes and clears expect depth writes on, as
        // a depth clear does nothing while they are off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Outlines each highlighted group in two passes through the stencil buffer. The scene program
    // must be in use, and the framebuffer needs a stencil buffer. With the depth test off, an
    // outline also shows through whatever stands in front.
    void DrawOutlines(const FrameData& frame, const CameraView& view) {
        for (OutlineHighlight* outline : frame.outlines) {
            std::vector<Renderer*> targets = outline->targets();
            // Works on a copy of the list and drops renderers that are not registered, as well as
            // kinds other than plain and skinned meshes.
            std::erase_if(targets, [](Renderer* r) {
                return !r->isRegistered() ||
                       (r->kind() != RendererKind::Mesh && r->kind() != RendererKind::SkinnedMesh);
            });
            if (targets.empty()) continue;
            glEnable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            glClearStencil(0);
            // Cleared for each outline, so one group's silhouette does not cut a hole in the next
            // group's border. The view's scissor box limits the clear to its own area.
            glClear(GL_STENCIL_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glUniform1i(u.flat, 1);
            glUniform1f(u.fade, 1.0f);
            glUniform1f(u.dissolve, -1.0f);
            // The silhouettes mark the stencil, then the widened shells draw where it is not marked.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            // Only the third action counts here: with the depth test off, a fragment that passes
            // the stencil test writes the reference value 1.
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glUniform1f(u.outlinePixels, 0.0f);
            for (Renderer* r : targets)
                DrawGeometry(*r, view);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glUniform4f(u.color, outline->color.r, outline->color.g, outline->color.b, outline->color.a);
            if (outline->color.a < 1) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            // A width under half a pixel, zero included, is raised to 0.5 so that a border
            // remains.
            glUniform1f(u.outlinePixels, Mathf::Max(0.5f, outline->width));
            for (Renderer* r : targets)
                DrawGeometry(*r, view);
            // The widening and the flat colour are switched off again, because views drawn later
            // use the same program. Culling stays off, but ApplyMaterial sets it for each item.
            glUniform1f(u.outlinePixels, 0.0f);
            glUniform1i(u.flat, 0);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
        }
    }

    // Draws one camera into the given framebuffer: clear, opaque items, sky, transparent items,
    // outlines. The shadow maps must have been drawn before. It sets up the state it needs itself,
    // because the shadow pass and earlier views leave their own.
    void DrawView(const FrameData& frame, const CameraView& view, GLuint fbo, float scale, int targetHeight) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The view's rectangle is in unscaled pixels. At a scale of 0.5, one starting at x 960 and
        // 960 wide becomes x 480, width 480. The size is held at 1 or more, so a tiny view never
        // gets an empty viewport.
        auto x = static_cast<GLint>(std::lround(view.pixelRect.x * scale));
        auto y = static_cast<GLint>(std::lround(view.pixelRect.y * scale));
        auto w = static_cast<GLsizei>(std::max(1L, std::lround(view.pixelRect.width * scale)));
        auto h = static_cast<GLsizei>(std::max(1L, std::lround(view.pixelRect.height * scale)));
        (void)targetHeight;
        glViewport(x, y, w, h);
        // The viewport does not limit a clear, the scissor box does. Without it, clearing one
        // camera would wipe the others on the same target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        // Clears obey these masks too, so they are opened first.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            // A skybox view clears the colour as well. Its sky comes later and fills only pixels
            // whose depth is still clear.
            glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Clockwise triangles are the front ones, so the meshes' winding has to match. This only
        // has an effect where ApplyMaterial turns culling on.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glUseProgram(program);
        glUniform1i(u.mainTex, 0);
        glUniform1i(u.noiseTex, 1);
        glUniform1f(u.outlinePixels, 0.0f);
        glUniform2f(u.viewportSize, static_cast<float>(w), static_cast<float>(h));
        Matrix4x4 viewProjection = view.projection * view.view;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection.m));
        const LightingState& lighting = frame.lighting;
        // The shader wants the direction to the light, so the light's own is turned round: one
        // shining straight down, (0, -1, 0), is sent as (0, 1, 0). Without a light the direction
        // is up and the colour black, which adds nothing.
        Vector3 toLight = lighting.hasLight ? -lighting.direction.Normalized() : Vector3::up;
        Color light = lighting.hasLight ? lighting.color * lighting.intensity : Color::black;
        glUniform3f(u.lightDir, toLight.x, toLight.y, toLight.z);
        glUniform3f(u.lightColor, light.r, light.g, light.b);
        glUniform3f(u.ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
        glUniform3f(u.groundAmbient, lighting.groundAmbient.r, lighting.groundAmbient.g,
                    lighting.groundAmbient.b);
        glUniform3f(u.cameraPos, view.position.x, view.position.y, view.position.z);
        glUniform1i(u.toneMap, frame.features.toneMapping ? 1 : 0);
        glUniform1f(u.exposure, frame.exposure);
        glUniform1f(u.fade, 1.0f);
        glUniform1i(u.receiveShadows, 1);
        // Units 0 and 1 change with each material. The two shadow maps sit on 2 and 3, where they
        // stay bound for the whole view.
        glUniform1i(u.shadowMap, 2);
        glUniform1i(u.movingShadowMap, 3);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, passes.shadowReady() ? passes.shadowMap() : 0);
        const bool moving = passes.shadowReady() && passes.movingShadows();
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, moving ? passes.movingShadowMap() : 0);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(u.movingShadows, moving ? 1 : 0);
        glUniform1i(u.shadows, passes.shadowReady() ? 1 : 0);
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(passes.shadowMatrix().m));
        glUniform1f(u.shadowTexel, passes.shadowTexel());
        // Only views that show the sky get fog; one with a plain background keeps its colours
        // unfogged.
        glUniform1i(u.fog, frame.features.fog && view.clearFlags == CameraClearFlags::Skybox ? 1 : 0);
        glUniform1f(u.fogDensity, frame.sky.fogDensity);
        glUniform1f(u.fogStart, frame.sky.fogStart);
        GLFramePasses::SetSkyUniforms(sceneSky, frame);
        DrawItems(view.opaque, view);
        if (view.clearFlags == CameraClearFlags::Skybox) {
            // Drawn after the opaque items so pixels they cover are skipped, and before the
            // transparent ones so those can blend over it.
            passes.DrawSky(frame, view);
            // The sky has a program of its own, and glUniform calls act on the program in use.
            // Without this, the transparent items' values would go to the wrong one.
            glUseProgram(program);
        }
        DrawItems(view.transparent, view);
        // Outlines appear only in views that go to the screen, not in render textures.
        if (!view.target) DrawOutlines(frame, view);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // The scene goes first, because the overlays are painted over it and use the size it stores.
    void Render(const FrameData& frame, RenderSystem& system, GLRenderer& self) {
        DrawScene(frame);
        PaintOverlays(system, self);
    }

    void DrawScene(const FrameData& frame) {
        DriverCalls driver;
        window.MakeCurrent();
        // A minimised window may report zero; at least 1 keeps the divisions and image sizes below
        // valid.
        width = std::max(1, window.drawableWidth());
        height = std::max(1, window.drawableHeight());
        // Looking through the caches costs time, so it happens on every 120th frame, about every
        // two seconds at 60 frames a second. Freed assets keep their GPU memory until then.
        if (++frames % 120 == 0) Prune();
        skinned.clear();

        float scale = frame.renderScale;
        // A scale within 0.001 of 1 counts as 1, so rounding in the setting does not cost an extra
        // image and a stretch.
        bool scaled = std::fabs(scale - 1.0f) > 1e-3f;
        int sceneW = std::max(1, static_cast<int>(std::lround(width * scale)));
        int sceneH = std::max(1, static_cast<int>(std::lround(height * scale)));
        // The scene shaders write the screen's colours themselves (tone mapped when that is
        // on); only anti-aliasing draws into an image of its own first.
        const bool post = frame.features.antiAliasing;
        const int samples = passes.samplesWanted();
        GLuint screenTarget = 0;
        // The anti-aliased image is made at the scaled size, so it covers render scaling as well
        // and the scene image is not needed.
        if (post) {
            screenTarget = passes.BeginLit(sceneW, sceneH, samples);
        } else if (scaled) {
            EnsureScene(sceneW, sceneH);
            screenTarget = scene.fbo;
        }
        const bool offscreen = post || scaled;

        // Must come before the views, which sample the maps. It binds framebuffers of its own,
        // which is why the screen target is bound after it.
        DrawShadowPass(frame);

        // Nothing drawn where no camera draws.
        glBindFramebuffer(GL_FRAMEBUFFER, screenTarget);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, offscreen ? sceneW : width, offscreen ? sceneH : height);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        for (const CameraView& view : frame.views) {
            if (view.target) {
                GpuTarget& target = EnsureTarget(*view.target);
                // Render textures are drawn at scale 1, so the render scale does not touch them.
                // Views are drawn in list order, so a later one can show what an earlier one has
                // just drawn.
                DrawView(frame, view, target.fbo, 1.0f, target.height);
                view.target->MarkContentChanged();
            } else {
                // Uses the rounded width, not the setting: 1001 pixels at 0.5 give an image 501
                // wide, and 501 / 1001 brings a view of the full width to exactly 501.
                float s = offscreen ? static_cast<float>(sceneW) / static_cast<float>(width) : 1.0f;
                DrawView(frame, view, screenTarget, s, height);
            }
        }
        if (post) {
            passes.FinishLit(frame, width, height);
        } else if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Stretches the colour only; depth is not needed on the window. The scissor box would
            // limit the blit too, and DrawView has switched it off.
            glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
    }

    // Builds and draws one ImGui frame over the finished scene. The order is fixed: both backends
    // start their frame, then ImGui, then the painting, then Render, and only then is there data
    // to draw. Nothing happens when the overlay did not start.
    void PaintOverlays(RenderSystem& system, GLRenderer& self) {
        if (imguiReady) {
            imgui.MakeCurrent();
            {
                DriverCalls driver;
                ImGui_ImplOpenGL3_NewFrame();
            }
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            OverlayContext context;
            context.drawList = ImGui::GetBackgroundDrawList();
            context.font = imgui.font();
            context.width = width;
            context.height = height;
            ImGuiIO& io = ImGui::GetIO();
            // With a drawable 2880 pixels wide and a display size of 1440 points, this is 2. A
            // display size of zero falls back to 1.
            context.pixelsPerPoint =
                io.DisplaySize.x > 0 ? static_cast<float>(width) / io.DisplaySize.x : 1.0f;
            // The callback refers to the renderer, so it may be used during this painting but not
            // stored beyond the renderer's life.
            context.texture = [&self](const Texture& texture) { return self.OverlayTexture(texture); };
            system.PaintOverlays(context);
            ImGui::Render();
            DriverCalls driver;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        }
    }
};

// Returns null when the window is closed or the shader programs do not build. The window and the
// ImGui host are held by reference and must outlive the renderer.
std::unique_ptr<GLRenderer> GLRenderer::Create(Window& window, ImGuiHost& imgui) {
    if (!window.isOpen()) {
        Log::Error("The OpenGL renderer needs an open window");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(window, imgui);
    bool ready = false;
    {
        DriverCalls driver;
        ready = impl->Init();
    }
    if (!ready) return nullptr;
    return std::unique_ptr<GLRenderer>(new GLRenderer(std::move(impl)));
}

GLRenderer::GLRenderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
GLRenderer::~GLRenderer() {
    DriverCalls driver;
    // Released by hand because members are destroyed only after this body, when the guard has
    // ended; the driver work in ~Impl has to happen while it is active.
    _impl.reset();
}

void GLRenderer::Render(const FrameData& frame, RenderSystem& system) {
    _impl->Render(frame, system, *this);
}

// Shows the frame. To capture it, call ReadScreenPixels first, because the back buffer's contents
// are undefined after a swap.
void GLRenderer::Present() {
    DriverCalls driver;
    _impl->window.Swap();
}

// Returns the last drawn frame, top row first. The size comes from DrawScene, so before the first
// frame it is 0 x 0 and the result is false, with width and height already overwritten.
bool GLRenderer::ReadScreenPixels(std::vector<Color32>& pixels, int& width, int& height) {
    DriverCalls driver;
    _impl->window.MakeCurrent();
    width = _impl->width;
    height = _impl->height;
    if (width <= 0 || height <= 0) return false;
    std::vector<Color32> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    pixels.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // GL gives the bottom row first, so the rows are turned over: with a height of 4, row 0
        // goes to row 3 and row 1 to row 2.
        std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(y) * width, width,
                    pixels.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width);
    }
    // The image as seen: opaque.
    for (Color32& c : pixels)
        c.a = 255;
    return true;
}

// Gives the overlays a texture in the form ImGui's OpenGL backend takes: the GL name stored in a
// pointer, not an address to read. The texture is uploaded first if needed, so the context must be
// current. Ask again for each frame, since Prune or a resize can retire the name.
void* GLRenderer::OverlayTexture(const Texture& texture) {
    DriverCalls driver;
    GLuint id = _impl->TextureId(texture);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

} // namespace engine
