/*
 * Builds shader programs and holds the GLSL sources they are built from. Link runs Compile on each
 * stage and gives back a program the caller owns, or 0 once the error is logged. The scene and sky
 * fragment sources both paste in the same block of sky functions and uniforms; uniforms belong to
 * a program, so their values have to be set on each of the two programs or fog and sky stop
 * matching. Both also encode colours for the screen themselves, so the post sources work on
 * finished colours. A current GL context is needed for any call here.
 */
#include "engine/render/GLShaders.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace engine::gl {

namespace {

// Gives back a shader object the caller has to delete, or 0 after logging the driver's message. GL
// never hands out 0 as a shader name, so it can stand for failure.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The size passed below counts the terminating zero, so at most 2047 characters of a
        // longer message are kept.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error(fmt::format("A shader does not compile: {}", log));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint Link(const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    // Both stages have been compiled by now, so one run logs the errors of both. If only one
    // failed, the other still exists and is deleted here, as no program will hold it.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program. That is
    // why the failure path below has to delete nothing but the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // Stages that compile alone can still fail here, for instance when a fragment input has no
    // vertex output of the same name and type.
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        Log::Error(fmt::format("The shaders do not link: {}", log));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Shared by the scene (its fog takes the sky's colour in the direction it looks) and the sky.
#define KORVANE_SKY_GLSL                                                                                     \
    "uniform vec3 uSkyZenith;\n"                                                                             \
    "uniform vec3 uSkyHorizon;\n"                                                                            \
    "uniform vec3 uSkyGround;\n"                                                                             \
    "uniform vec3 uSunDir;\n"                                                                                \
    "uniform vec3 uSunColor;\n"                                                                              \
    "uniform int uToneMap;\n"                                                                                \
    "uniform float uExposure;\n"                                                                             \
    "vec3 display(vec3 c) {\n"                                                                               \
    "    if (uToneMap == 1) {\n"                                                                             \
    "        c *= uExposure;\n"                                                                              \
    "        c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);\n"               \
    "    }\n"                                                                                                \
    "    return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));\n"                                                 \
    "}\n"                                                                                                    \
    "vec3 skyColour(vec3 dir, bool withSun) {\n"                                                             \
    "    float y = dir.y;\n"                                                                                 \
    "    vec3 c = y > 0.0 ? mix(uSkyHorizon, uSkyZenith, pow(clamp(y, 0.0, 1.0), 0.55))\n"                   \
    "                     : mix(uSkyHorizon, uSkyGround, clamp(-y * 4.0, 0.0, 1.0));\n"                      \
    "    float toSun = max(dot(dir, uSunDir), 0.0);\n"                                                       \
    "    c += uSunColor * (pow(toSun, 6.0) * 0.18 + pow(toSun, 64.0) * 0.35);\n"                             \
    "    if (withSun) c += uSunColor * smoothstep(0.9994, 0.9997, toSun) * 6.0;\n"                           \
    "    return c;\n"                                                                                        \
    "}\n"

// The ST uniforms hold scale in xy and offset in zw: a coordinate of 0.5 with scale 2 and offset
// 0.25 becomes 1.25. With uOutlinePixels above zero each vertex moves along its normal as seen on
// screen. Clip space spans 2 units across the viewport, so 3 pixels at a width of 1200 are 3 * 2 /
// 1200 = 0.005; multiplying by clip.w cancels the later perspective divide and keeps the width
// equal at any distance. A normal pointing along the view has no screen direction, and the length
// test leaves that vertex in place rather than dividing by nearly zero.
const char* const kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uMainST;
uniform vec4 uNoiseST;
uniform float uOutlinePixels;
uniform vec2 uViewportSize;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
out vec2 vNoiseUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV * uMainST.xy + uMainST.zw;
    vNoiseUV = aUV * uNoiseST.xy + uNoiseST.zw;
    vColor = aColor;
    vec4 clip = uViewProj * world;
    if (uOutlinePixels > 0.0) {
        vec2 n = (uViewProj * vec4(normalize(vNormal), 0.0)).xy;
        float len = length(n);
        if (len > 1e-5) clip.xy += n / len * (uOutlinePixels * 2.0 / uViewportSize) * clip.w;
    }
    gl_Position = clip;
}
)";

// Order matters: the fade dither comes first and applies to flat colour too, while flat colour
// returns before texture, dissolve, light and fog. At uFade 0.5 the pattern keeps thresholds up to
// 7.5 / 16, half of the pixels. A negative uDissolve turns dissolving off; at 0.4 with an edge
// width of 0.1, noise of 0.35 is discarded, 0.45 glows and 0.6 stays plain. Emission and edge are
// added after lighting, so shadow does not dim them, but fog covers them. Fog starting at 10 with
// density 0.02 hides 1 - exp(-1), about 63%, at distance 60.
const char* const kSceneFragment = "#version 330 core\n" KORVANE_SKY_GLSL R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
in vec2 vNoiseUV;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uNoiseTex;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uMovingShadowMap;
uniform int uMovingShadows;
uniform int uHasNoiseTex;
uniform int uLit;
uniform int uNoiseMultiplies;
uniform int uFlat;
uniform float uDissolve;
uniform vec4 uEdgeColor;
uniform float uEdgeWidth;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform float uWorldTexScale;
uniform float uSpecular;
uniform float uFade;
uniform int uShadows;
uniform int uReceiveShadows;
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;
uniform int uFog;
uniform float uFogDensity;
uniform float uFogStart;
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash(i), b = hash(i + vec2(1.0, 0.0)), c = hash(i + vec2(0.0, 1.0)), d = hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// Lit in linear light, then to the screen's colours (through the filmic curve when tone
// mapping is on) right here, so blending and multisampling work on what is shown.
vec4 finish(vec3 linear, float alpha) { return vec4(display(linear), alpha); }

// Ordered dither for fading a body out while it stays in the opaque pass.
float bayer4(vec2 p) {
    int x = int(mod(p.x, 4.0)), y = int(mod(p.y, 4.0));
    int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(m[y * 4 + x]) + 0.5) / 16.0;
}

float sunShadow(vec3 n, float nDotL) {
    // Pushed off the surface along its normal, more on faces that graze the light.
    vec3 p = vWorld + n * uShadowTexel * (1.5 + 2.0 * (1.0 - nDotL));
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 q = s.xyz / s.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    vec2 texel = vec2(1.0) / vec2(textureSize(uShadowMap, 0));
    // Four filtered 2 x 2 comparisons a texel and a half apart: soft edges, few lookups.
    vec2 d = texel * 0.75;
    vec3 a = vec3(q.xy + vec2(-d.x, -d.y), q.z - 0.0004), b = vec3(q.xy + vec2(d.x, -d.y), q.z - 0.0004);
    vec3 c = vec3(q.xy + vec2(-d.x, d.y), q.z - 0.0004), e = vec3(q.xy + vec2(d.x, d.y), q.z - 0.0004);
    float lit = 0.25 * (texture(uShadowMap, a) + texture(uShadowMap, b) + texture(uShadowMap, c) +
                        texture(uShadowMap, e));
    // The moving casters' map, drawn in the same light box: in shadow of either.
    if (uMovingShadows == 1)
        lit = min(lit, 0.25 * (texture(uMovingShadowMap, a) + texture(uMovingShadowMap, b) +
                               texture(uMovingShadowMap, c) + texture(uMovingShadowMap, e)));
    // Fade out toward the map's edge instead of ending in a line.
    vec2 edge = min(q.xy, 1.0 - q.xy);
    return mix(1.0, lit, clamp(min(edge.x, edge.y) * 20.0, 0.0, 1.0));
}

void main() {
    if (uFade < 0.999 && bayer4(gl_FragCoord.xy) >= uFade) discard;
    if (uFlat == 1) {
        fragColor = finish(toLinear(uColor.rgb), uColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = vUV;
    if (uWorldTexScale > 0.0) {
        // Mapped in world space on the face's main plane: neighbouring boxes line up.
        vec3 a = abs(n);
        uv = (a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy)) * uWorldTexScale;
    }
    vec4 base = texture(uMainTex, uv) * uColor * vColor;
    if (uNoiseMultiplies == 1 && uHasNoiseTex == 1) base *= texture(uNoiseTex, vNoiseUV);
    vec3 edge = vec3(0.0);
    if (uDissolve >= 0.0) {
        float d = uHasNoiseTex == 1 ? texture(uNoiseTex, vNoiseUV).r
                                    : valueNoise(vNoiseUV * 6.0) * 0.65 + valueNoise(vNoiseUV * 19.0) * 0.35;
        if (uDissolve >= 1.0 || d < uDissolve) discard;
        if (uDissolve > 0.0 && d < uDissolve + uEdgeWidth) edge = uEdgeColor.rgb;
    }
    vec3 albedo = toLinear(base.rgb);
    vec3 rgb = albedo;
    vec3 toCamera = uCameraPos - vWorld;
    float distance = length(toCamera);
    vec3 v = toCamera / max(distance, 1e-4);
    if (uLit == 1) {
        float nDotL = dot(n, uLightDir);
        float shadow = 1.0;
        if (uShadows == 1 && uReceiveShadows == 1 && nDotL > 0.0) shadow = sunShadow(n, nDotL);
        float diffuse = max(nDotL, 0.0) * shadow;
        vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
        vec3 h = normalize(uLightDir + v);
        float specular = uSpecular * pow(max(dot(n, h), 0.0), 48.0) * diffuse;
        rgb = albedo * (ambient + uLightColor * diffuse) + uLightColor * specular;
    }
    rgb += toLinear(uEmission) + toLinear(edge);
    if (uFog == 1) {
        float f = 1.0 - exp(-max(distance - uFogStart, 0.0) * uFogDensity);
        vec3 dir = -v;
        dir.y = max(dir.y, 0.0) * 0.5;
        rgb = mix(rgb, skyColour(normalize(dir), false), clamp(f, 0.0, 1.0));
    }
    fragColor = finish(rgb, base.a);
}
)";

// Position stays at location 0 as in the scene's vertex source, and the instance matrix begins at
// 4, clear of the scene's attributes 0 to 3. For an instanced draw, attributes 4 to 7 must advance
// once per instance, not per vertex. uLightViewProj has to agree with the scene's uShadowMatrix,
// or shadows land away from their casters; sunShadow does the step from -1..1 to 0..1 itself, so
// that matrix must not include it.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0; // one caster's model matrix, column by column,
layout(location = 5) in vec4 aModel1; // when the casters of one mesh go in one draw
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uModel;
uniform int uInstanced;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = uInstanced == 1 ? mat4(aModel0, aModel1, aModel2, aModel3) : uModel;
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Depth is written from gl_Position without any help from the fragment stage, so main stays empty
// and no colour output is declared.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex buffer: vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one triangle
// that covers the whole screen without a diagonal seam. Core profile still wants a vertex array
// bound. With z equal to w the depth comes out as exactly 1, so under a depth test against a
// buffer cleared to 1 the comparison must accept equal values, or no sky appears.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = "#version 330 core\n" KORVANE_SKY_GLSL R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c = skyColour(dir, true);
    fragColor = vec4(display(c), 1.0);
}
)";

// The same oversized triangle as the sky's, at depth 0 before the viewport mapping. Its corners
// get texture coordinates 0 and 2, so the visible part runs from exactly 0 to 1 and the image
// fills the viewport.
const char* const kPostVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Steps are measured in texels of uImage, not screen pixels, so the filter follows the size the
// image was drawn at. A pixel is left alone when its neighbourhood contrast is under 12% of the
// brightest value, with a floor of 0.04: at 0.8 the limit is 0.096, at 0.2 it is 0.04. Otherwise
// samples are taken along the edge, at most 8 texels per axis scaled by the offsets. The wider
// blend b is dropped for the narrower a when its brightness leaves the range of the five first
// samples, a sign it reached across another edge.
const char* const kPostFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uImage;
uniform int uEdgeFilter;
out vec4 fragColor;

vec3 fetch(vec2 uv) { return texture(uImage, uv).rgb; }
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec3 centre = fetch(vUV);
    if (uEdgeFilter == 0) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    // Blends across high-contrast edges along their direction (anti-aliasing where
    // multisampling is missing or runs in software).
    vec2 px = 1.0 / vec2(textureSize(uImage, 0));
    float lN = luma(fetch(vUV + vec2(0, px.y))), lS = luma(fetch(vUV - vec2(0, px.y)));
    float lE = luma(fetch(vUV + vec2(px.x, 0))), lW = luma(fetch(vUV - vec2(px.x, 0)));
    float lM = luma(centre);
    float lo = min(lM, min(min(lN, lS), min(lE, lW))), hi = max(lM, max(max(lN, lS), max(lE, lW)));
    if (hi - lo < max(0.04, hi * 0.12)) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    vec2 dir = vec2(-(lN - lS), lE - lW); // along the edge
    float reduce = max((lN + lS + lE + lW) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (fetch(vUV + dir * (1.0 / 3.0 - 0.5)) + fetch(vUV + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = a * 0.5 + 0.25 * (fetch(vUV - dir * 0.5) + fetch(vUV + dir * 0.5));
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

#undef KORVANE_SKY_GLSL

} // namespace engine::gl
