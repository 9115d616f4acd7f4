/*
 * Stores a material as a shader kind plus small tables of id and value pairs, one table per value
 * type. Names become ids through one process-wide registry, and getters and setters reach the
 * tables through Find and Put. ApplyShaderDefaults fills in what the current shader declares, so
 * it runs when a material is built from a shader, when the shader changes and after a bulk copy.
 * Property setters raise _version, so a holder can notice a change by comparing numbers.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// An id is its name's index in `names`, and `ids` is the reverse map; both grow together under the
// mutex.
struct PropertyNames {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

// The match is exact and case-sensitive; on a miss `out` keeps its value, which is how
// ShaderFromName falls back to Lit.
bool ParseShader(std::string_view name, ShaderKind& out) {
    static const std::pair<std::string_view, ShaderKind> known[] = {{"Lit", ShaderKind::Lit},
                                                                    {"Unlit", ShaderKind::Unlit},
                                                                    {"Transparent", ShaderKind::Transparent},
                                                                    {"Dissolve", ShaderKind::Dissolve},
                                                                    {"Particles", ShaderKind::Particles},
                                                                    {"Line", ShaderKind::Line}};
    for (auto& [text, kind] : known) {
        if (text == name) {
            out = kind;
            return true;
        }
    }
    return false;
}

ShaderKind ShaderFromName(std::string_view name) {
    ShaderKind kind = ShaderKind::Lit;
    if (!ParseShader(name, kind)) Log::Warning(fmt::format("Unknown shader \"{}\"; using Lit", name));
    return kind;
}

} // namespace

int Material::PropertyToID(std::string_view name) {
    PropertyNames& table = Names();
    std::lock_guard lock(table.mutex);
    auto found = table.ids.find(std::string(name));
    if (found != table.ids.end()) return found->second;
    // The size before the append is the new name's index: the first name gets 0, the next 1.
    int id = static_cast<int>(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Material::PropertyName(int id) {
    PropertyNames& table = Names();
    std::lock_guard lock(table.mutex);
    static const std::string none;
    if (id < 0 || static_cast<size_t>(id) >= table.names.size()) return none;
    return table.names[static_cast<size_t>(id)];
}

int Material::BaseColorId() {
    // The static does the lookup once, so later calls skip the registry's lock and hash lookup;
    // the id functions below work alike.
    static const int id = PropertyToID("_BaseColor");
    return id;
}
int Material::BaseMapId() {
    static const int id = PropertyToID("_BaseMap");
    return id;
}
int Material::MainTexId() {
    static const int id = PropertyToID("_MainTex");
    return id;
}
int Material::NoiseId() {
    static const int id = PropertyToID("_Noise");
    return id;
}
int Material::DissolveId() {
    static const int id = PropertyToID("_Dissolve");
    return id;
}
int Material::EdgeColorId() {
    static const int id = PropertyToID("_EdgeColor");
    return id;
}
int Material::EdgeWidthId() {
    static const int id = PropertyToID("_EdgeWidth");
    return id;
}
int Material::EmissionColorId() {
    static const int id = PropertyToID("_EmissionColor");
    return id;
}
int Material::ColorId() {
    static const int id = PropertyToID("_Color");
    return id;
}

Material::Material(ShaderKind shader) : _name(ShaderName(shader)), _shader(shader) {
    ApplyShaderDefaults();
}

Material::Material(std::string_view shaderName) : Material(ShaderFromName(shaderName)) {}

// Tables are copied by value, but a texture entry copies the shared_ptr, so both materials point
// at the same Texture. The version is not copied and starts at 1 again.
Material::Material(const Material& source)
    : _name(source._name + " (Instance)"), _shader(source._shader), _blend(source._blend),
      _renderQueue(source._renderQueue), _doubleSided(source._doubleSided), _colors(source._colors),
      _floats(source._floats), _vectors(source._vectors), _textures(source._textures),
      _textureST(source._textureST), _keywords(source._keywords) {}

std::shared_ptr<Material> Material::Create(ShaderKind shader, const Color& color) {
    auto material = std::make_shared<Material>(shader);
    material->SetColor(color);
    return material;
}

const std::shared_ptr<Material>& Material::Default() {
    // One object for the whole process: a change to it shows for every holder.
    static const std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(ShaderKind::Lit);
        m->SetName("Default-Material");
        return m;
    }();
    return material;
}

const char* Material::ShaderName(ShaderKind shader) {
    switch (shader) {
    case ShaderKind::Lit:
        return "Lit";
    case ShaderKind::Unlit:
        return "Unlit";
    case ShaderKind::Transparent:
        return "Transparent";
    case ShaderKind::Dissolve:
        return "Dissolve";
    case ShaderKind::Particles:
        return "Particles";
    case ShaderKind::Line:
        return "Line";
    }
    return "Lit";
}

void Material::SetShader(ShaderKind shader) {
    _shader = shader;
    ApplyShaderDefaults();
    ++_version;
}

// Adds just the missing properties, so values set earlier survive a shader change. A new Lit
// material turned into Dissolve keeps its _BaseColor and gains _Dissolve 0 and _EdgeWidth 0.05.
// Properties of the former shader stay in the tables too.
void Material::ApplyShaderDefaults() {
    auto color = [this](int id, const Color& value) {
        if (!Find(_colors, id)) Put(_colors, id, value);
    };
    auto number = [this](int id, float value) {
        if (!Find(_floats, id)) Put(_floats, id, value);
    };
    auto texture = [this](int id) {
        // A null texture still makes an entry, so HasProperty reports the property as declared.
        if (!Find(_textures, id)) Put(_textures, id, std::shared_ptr<Texture>());
        if (!Find(_textureST, id)) Put(_textureST, id, Vector4(1, 1, 0, 0));
    };
    color(BaseColorId(), Color::white);
    switch (_shader) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit:
    case ShaderKind::Transparent:
        texture(BaseMapId());
        if (_shader != ShaderKind::Unlit) color(EmissionColorId(), Color::black);
        break;
    case ShaderKind::Dissolve:
        texture(BaseMapId());
        color(EmissionColorId(), Color::black);
        number(DissolveId(), 0.0f);
        texture(NoiseId());
        color(EdgeColorId(), Color(1.0f, 0.5f, 0.1f, 1.0f));
        number(EdgeWidthId(), 0.05f);
        break;
    case ShaderKind::Particles:
        texture(MainTexId());
        break;
    case ShaderKind::Line:
        texture(MainTexId());
        texture(NoiseId());
        break;
    }
    // Unlike the properties above, blend mode and queue are overwritten on each call, so custom
    // values have to be set after SetShader or CopyPropertiesFrom.
    switch (_shader) {
    case ShaderKind::Lit:
    case ShaderKind::Unlit:
        _blend = BlendMode::Opaque;
        _renderQueue = 2000;
        break;
    case ShaderKind::Dissolve:
        _blend = BlendMode::Opaque;
        _renderQueue = 2450;
        break;
    case ShaderKind::Transparent:
    case ShaderKind::Particles:
    case ShaderKind::Line:
        _blend = BlendMode::Alpha;
        _renderQueue = 3000;
        break;
    }
}

void Material::SetBlendMode(BlendMode mode) {
    _blend = mode;
    // The queue moves just when it lies on the wrong side of 3000: Alpha lifts 2450 to 3000 but
    // keeps 3100, and Opaque drops 3100 to 2000 but keeps 2450.
    if (mode == BlendMode::Opaque && _renderQueue >= 3000) _renderQueue = 2000;
    if (mode != BlendMode::Opaque && _renderQueue < 3000) _renderQueue = 3000;
    ++_version;
}

// Scans linearly and returns null on a miss. The pointer aims into the table's vector, so a Put
// that appends can invalidate it.
template <class T>
const T* Material::Find(const Table<T>& table, int id) {
    for (const auto& [key, value] : table) {
        if (key == id) return &value;
    }
    return nullptr;
}

// Replacing in place keeps one entry per id, which Find relies on by stopping at the first match.
template <class T>
void Material::Put(Table<T>& table, int id, T value) {
    for (auto& [key, existing] : table) {
        if (key == id) {
            existing = std::move(value);
            return;
        }
    }
    table.emplace_back(id, std::move(value));
}

// _textureST is left out: setting a scale alone does not make a texture property exist.
bool Material::HasProperty(int id) const {
    return Find(_colors, id) || Find(_floats, id) || Find(_vectors, id) || Find(_textures, id);
}

// The colour table wins when an id is in both; a vector is converted, and an unknown id reads a
// default Color. GetVector mirrors this with the vector table first.
Color Material::GetColor(int id) const {
    if (const Color* value = Find(_colors, id)) return *value;
    if (const Vector4* value = Find(_vectors, id)) return Color(*value);
    return Color();
}

void Material::SetColor(int id, const Color& value) {
    Put(_colors, id, value);
    ++_version;
}

float Material::GetFloat(int id) const {
    if (const float* value = Find(_floats, id)) return *value;
    return 0.0f;
}

void Material::SetFloat(int id, float value) {
    Put(_floats, id, value);
    ++_version;
}

Vector4 Material::GetVector(int id) const {
    if (const Vector4* value = Find(_vectors, id)) return *value;
    if (const Color* value = Find(_colors, id)) return Vector4(*value);
    return Vector4();
}

void Material::SetVector(int id, const Vector4& value) {
    Put(_vectors, id, value);
    ++_version;
}

// Null means either an unknown id or a declared property without a texture; HasProperty tells them
// apart.
std::shared_ptr<Texture> Material::GetTexture(int id) const {
    if (const auto* value = Find(_textures, id)) return *value;
    return nullptr;
}

void Material::SetTexture(int id, std::shared_ptr<Texture> value) {
    Put(_textures, id, std::move(value));
    // Existing tiling survives a texture swap; without any, the texture starts at scale 1, 1 and
    // offset 0, 0.
    if (!Find(_textureST, id)) Put(_textureST, id, Vector4(1, 1, 0, 0));
    ++_version;
}

Vector2 Material::GetTextureScale(int id) const {
    if (const Vector4* st = Find(_textureST, id)) return Vector2(st->x, st->y);
    return Vector2(1, 1);
}

void Material::SetTextureScale(int id, const Vector2& value) {
    // Scale and offset share one vector, so it is read first and written back whole to keep the
    // offset in z and w.
    Vector4 st = Find(_textureST, id) ? *Find(_textureST, id) : Vector4(1, 1, 0, 0);
    st.x = value.x;
    st.y = value.y;
    Put(_textureST, id, st);
    ++_version;
}

Vector2 Material::GetTextureOffset(int id) const {
    if (const Vector4* st = Find(_textureST, id)) return Vector2(st->z, st->w);
    return Vector2(0, 0);
}

void Material::SetTextureOffset(int id, const Vector2& value) {
    Vector4 st = Find(_textureST, id) ? *Find(_textureST, id) : Vector4(1, 1, 0, 0);
    st.z = value.x;
    st.w = value.y;
    Put(_textureST, id, st);
    ++_version;
}

// The main texture calls below follow the current shader, so after a change from Lit to Line they
// address _MainTex while a texture in _BaseMap stays where it was.
int Material::mainTextureId() const {
    return (_shader == ShaderKind::Particles || _shader == ShaderKind::Line) ? MainTexId() : BaseMapId();
}

Color Material::color() const {
    return GetColor(BaseColorId());
}
void Material::SetColor(const Color& value) {
    SetColor(BaseColorId(), value);
}
std::shared_ptr<Texture> Material::mainTexture() const {
    return GetTexture(mainTextureId());
}
void Material::SetMainTexture(std::shared_ptr<Texture> value) {
    SetTexture(mainTextureId(), std::move(value));
}
Vector2 Material::mainTextureScale() const {
    return GetTextureScale(mainTextureId());
}
void Material::SetMainTextureScale(const Vector2& value) {
    SetTextureScale(mainTextureId(), value);
}
Vector2 Material::mainTextureOffset() const {
    return GetTextureOffset(mainTextureId());
}
void Material::SetMainTextureOffset(const Vector2& value) {
    SetTextureOffset(mainTextureId(), value);
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) _keywords.emplace_back(keyword);
    ++_version;
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase(_keywords, std::string(keyword));
    ++_version;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

void Material::CopyPropertiesFrom(const Material& other) {
    _colors = other._colors;
    _floats = other._floats;
    _vectors = other._vectors;
    _textures = other._textures;
    _textureST = other._textureST;
    _keywords = other._keywords;
    // The assignments above drop whatever `other` lacks, so this shader's defaults are put back:
    // after copying from a plain Lit material, a Dissolve one has _Dissolve 0 again.
    ApplyShaderDefaults();
    ++_version;
}

} // namespace engine
