#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The shading programs the renderer knows. Each declares its properties with
// defaults, so HasProperty answers as the shader would.
//  Lit          opaque, one directional light and ambient: _BaseColor, _BaseMap, _EmissionColor
//  Unlit        opaque, no lighting: _BaseColor, _BaseMap
//  Transparent  Lit, alpha-blended and sorted back to front (previews, glass)
//  Dissolve     Lit, cut away where the noise falls below _Dissolve (0 whole .. 1 gone):
//               _Dissolve, _Noise, _EdgeColor, _EdgeWidth
//  Particles    unlit, alpha-blended, vertex colour: _BaseColor, _MainTex
//  Line         unlit, alpha-blended, vertex colour: _BaseColor, _MainTex, _Noise (both tiled by
//               their texture scale: lasers animate their tiling)
enum class ShaderKind { Lit, Unlit, Transparent, Dissolve, Particles, Line };

enum class BlendMode { Opaque, Alpha, Additive };

// A shader and named colour, float, vector and texture properties (with a scale and
// offset per texture). Renderers share a material until one asks for its own copy
// through Renderer::material(); sharedMaterial() edits every user.
class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Lit);
    // Shader by name ("Lit", "Unlit", "Transparent", "Dissolve", "Particles", "Line");
    // an unknown name logs a warning and gives Lit.
    explicit Material(std::string_view shaderName);
    // A copy with every property; the renderer's own instances are made this way.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    static std::shared_ptr<Material> Create(ShaderKind shader = ShaderKind::Lit) {
        return std::make_shared<Material>(shader);
    }
    static std::shared_ptr<Material> Create(ShaderKind shader, const Color& color);
    static std::shared_ptr<Material> Create(std::string_view shaderName) {
        return std::make_shared<Material>(shaderName);
    }
    // The material renderers get when none was given (Lit, white).
    static const std::shared_ptr<Material>& Default();

    // A stable id per property name, for hot paths.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }
    ShaderKind shader() const { return _shader; }
    static const char* ShaderName(ShaderKind shader);
    const char* shaderName() const { return ShaderName(_shader); }
    // Changes the shader; properties it declares that the material lacks get their
    // defaults, the others stay.
    void SetShader(ShaderKind shader);

    BlendMode blendMode() const { return _blend; }
    void SetBlendMode(BlendMode mode);
    // Drawing order: opaque 2000, cut-out 2450, transparent 3000 (set by the shader).
    int renderQueue() const { return _renderQueue; }
    void SetRenderQueue(int queue) { _renderQueue = queue; }
    bool isTransparent() const { return _blend != BlendMode::Opaque; }
    bool doubleSided() const { return _doubleSided; }
    void SetDoubleSided(bool value) { _doubleSided = value; }

    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
    bool HasProperty(int id) const;

    Color GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
    Color GetColor(int id) const;
    void SetColor(std::string_view name, const Color& value) { SetColor(PropertyToID(name), value); }
    void SetColor(int id, const Color& value);

    float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
    float GetFloat(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
    void SetFloat(int id, float value);
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }

    Vector4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
    Vector4 GetVector(int id) const;
    void SetVector(std::string_view name, const Vector4& value) { SetVector(PropertyToID(name), value); }
    void SetVector(int id, const Vector4& value);

    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(PropertyToID(name));
    }
    std::shared_ptr<Texture> GetTexture(int id) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        SetTexture(PropertyToID(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<Texture> value);
    // Tiling (scale) and offset of a texture property: (1, 1) and (0, 0) by default.
    Vector2 GetTextureScale(std::string_view name) const { return GetTextureScale(PropertyToID(name)); }
    Vector2 GetTextureScale(int id) const;
    void SetTextureScale(std::string_view name, const Vector2& value) {
        SetTextureScale(PropertyToID(name), value);
    }
    void SetTextureScale(int id, const Vector2& value);
    Vector2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(PropertyToID(name)); }
    Vector2 GetTextureOffset(int id) const;
    void SetTextureOffset(std::string_view name, const Vector2& value) {
        SetTextureOffset(PropertyToID(name), value);
    }
    void SetTextureOffset(int id, const Vector2& value);

    // The shader's main colour and texture ("_BaseColor"; "_BaseMap", or "_MainTex"
    // for particles and lines).
    Color color() const;
    void SetColor(const Color& value);
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> value);
    Vector2 mainTextureScale() const;
    void SetMainTextureScale(const Vector2& value);
    Vector2 mainTextureOffset() const;
    void SetMainTextureOffset(const Vector2& value);
    int mainTextureId() const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // Copies every property of `other` (the shader stays).
    void CopyPropertiesFrom(const Material& other);

    // Grows with every change.
    uint64_t version() const { return _version; }

    // Well-known property ids.
    static int BaseColorId();
    static int BaseMapId();
    static int MainTexId();
    static int NoiseId();
    static int DissolveId();
    static int EdgeColorId();
    static int EdgeWidthId();
    static int EmissionColorId();
    static int ColorId();
    // Lit materials: the main texture mapped in world space, this many repeats a metre
    // (0: the mesh's own coordinates), and the strength of the highlight (default 0.2).
    static constexpr const char* kWorldTextureScale = "_WorldTextureScale";
    static constexpr const char* kSpecular = "_Specular";

private:
    template <class T>
    using Table = std::vector<std::pair<int, T>>;
    template <class T>
    static const T* Find(const Table<T>& table, int id);
    template <class T>
    static void Put(Table<T>& table, int id, T value);
    void ApplyShaderDefaults();

    std::string _name;
    ShaderKind _shader;
    BlendMode _blend = BlendMode::Opaque;
    int _renderQueue = 2000;
    bool _doubleSided = false;
    Table<Color> _colors;
    Table<float> _floats;
    Table<Vector4> _vectors;
    Table<std::shared_ptr<Texture>> _textures;
    Table<Vector4> _textureST; // scale xy, offset zw
    std::vector<std::string> _keywords;
    uint64_t _version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
