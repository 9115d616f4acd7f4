/*
 * Sets up how the level looks: light and fog settings, grey detail textures computed per texel,
 * and a floor mesh with a rectangular opening. DressSurfaces drives the texture makers, which
 * sample TilingNoise, darken the result along borders and pass the pixels through Grey and Finish.
 * Everything in a texture must repeat at the tile's edge, because the textures wrap.
 * ApplyWorldLook and BuildFloorSurface work independently of that path and create objects in the
 * scene.
 */
#include "content/WorldLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "foundation/render/PPController.h"
#include "foundation/render/RenderFeatureToggler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace content {

using namespace engine;

namespace {

// Smooth value noise that wraps every `period` cells, so the texture tiles.
struct TilingNoise {
    uint32_t seed;
    // Mixes the cell coordinates and seed in unsigned arithmetic, where overflow wraps by
    // definition, and scales 16 bits of the result to 0 .. 1 inclusive. The same cell and seed
    // give the same value on every run.
    float Hash(int x, int y) const {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    }
    // Blends the hashes of the four lattice points around (u, v). With period 8, u = 0.99 gives x
    // = 7.92, so the right-hand column is 8, which wraps to 0 and meets the start of the next
    // tile.
    float At(float u, float v, int period) const {
        float x = u * period, y = v * period;
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = x - x0, fy = y - y0;
        // Easing the fractions makes the slope zero at lattice points, which hides creases between
        // cells.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        auto h = [&](int i, int j) {
            // The second modulo handles negative indices: -1 % 8 is -1 in C++, and adding 8 gives
            // 7.
            return Hash(((i % period) + period) % period, ((j % period) + period) % period);
        };
        float a = h(x0, y0), b = h(x0 + 1, y0), c = h(x0, y0 + 1), d = h(x0 + 1, y0 + 1);
        return Mathf::Lerp(Mathf::Lerp(a, b, fx), Mathf::Lerp(c, d, fx), fy);
    }
    // Several octaves, about 0 .. 1.
    float Fractal(float u, float v, int period) const {
        // The weights add up to 1, which keeps the sum in range, and each octave's period is a
        // whole multiple of the first, so all three wrap at the same tile edge.
        return At(u, v, period) * 0.5f + At(u, v, period * 2) * 0.3f + At(u, v, period * 4) * 0.2f;
    }
};

Color32 Grey(float value) {
    // Clamping comes before the cast because converting an out-of-range float to an integer is
    // undefined; the added 0.5 rounds to nearest.
    auto c = static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    return Color32(c, c, c, 255);
}

std::shared_ptr<Texture> Finish(std::shared_ptr<Texture> texture, std::vector<Color32> pixels,
                                const char* name) {
    texture->SetPixels(std::move(pixels));
    // World-space mapping runs far past 0 .. 1, so the texture has to repeat.
    texture->SetWrapMode(TextureWrapMode::Repeat);
    texture->SetFilterMode(FilterMode::Bilinear);
    texture->SetName(name);
    return texture;
}

} // namespace

// Call this once per world: the settings are simply overwritten, but each call creates another
// RenderSettings object.
void ApplyWorldLook() {
    RenderSettings& settings = World::Current().System<RenderSystem>().settings();
    settings.ambientLight = Color(0.42f, 0.48f, 0.58f, 1);
    settings.groundAmbient = Color(0.24f, 0.22f, 0.18f, 1);
    settings.skyColor = Color(0.7f, 0.8f, 0.9f, 1);
    settings.skyZenithColor = Color(0.25f, 0.45f, 0.8f, 1);
    settings.skyGroundColor = Color(0.5f, 0.53f, 0.52f, 1);
    settings.fogDensity = 0.006f;
    settings.fogStart = 18.0f;
    settings.exposure = 1.25f;

    // The scene's switches for the costly parts of the look (a settings screen's to use).
    GameObject& switches = GameObject::Create("RenderSettings");
    switches.AddComponent<PPController>();
    auto& features = switches.AddComponent<RenderFeatureToggler>();
    for (const char* name : {"Shadows", "AntiAliasing", "Fog", "ToneMapping"})
        features.renderFeatures.push_back(RenderFeatureToggle{name});
}

std::shared_ptr<Texture> MakeGridTexture(int size, int cells) {
    TilingNoise noise{0x51f3u};
    std::vector<Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    const float cell = static_cast<float>(size) / static_cast<float>(cells);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps the first and last texel equally far from the tile's
            // edge.
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            float value = 0.9f + 0.1f * noise.Fractal(u, v, 8);
            // The cells' borders: a soft dark line a few texels wide, darker at the tile's edge.
            auto line = [&](float p) {
                // The distance to the nearest border sets the darkness: texel centres at 0.5, 1.5
                // and 2.5 give 1, about 0.36 and 0, so a line covers two texels on each side of a
                // border.
                float inCell = std::fmod(p, cell);
                float d = std::min(inCell, cell - inCell);
                return std::clamp(1.0f - (d - 0.6f) / 1.4f, 0.0f, 1.0f);
            };
            auto edge = [&](float p) {
                float d = std::min(p, size - p);
                return std::clamp(1.0f - (d - 1.0f) / 1.5f, 0.0f, 1.0f);
            };
            float minor = std::max(line(x + 0.5f), line(y + 0.5f));
            float major = std::max(edge(x + 0.5f), edge(y + 0.5f));
            // A cell border inside the tile darkens by 10 percent. On the tile's edge both terms
            // are 1, leaving 1 - 0.1 - 0.18 = 0.72 of the value.
            value *= 1.0f - 0.1f * minor - 0.18f * major;
            pixels[static_cast<size_t>(y * size + x)] = Grey(value);
        }
    }
    return Finish(Texture::Create(size, size), std::move(pixels), "GridTexture");
}

std::shared_ptr<Texture> MakePanelTexture(int size) {
    TilingNoise noise{0x9e37u};
    TilingNoise stains{0x2c1bu};
    std::vector<Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // The stains use only 3 cells per tile, so they form broad blotches under the finer
            // grain. Before the seam the value lies between 0.83 and 0.99.
            float value = 0.86f + 0.1f * noise.Fractal(u, v, 16) + 0.06f * (stains.Fractal(u, v, 3) - 0.5f);
            // One seam along the panel's bottom and one up its side.
            float dy = std::min(y + 0.5f, size - y - 0.5f), dx = std::min(x + 0.5f, size - x - 0.5f);
            // Texels at 0.5, 1.5 and 2.5 from an edge get 1, 0.75 and 0.25. Opposite edges meet
            // when the tile repeats, which makes one seam about six texels wide.
            float seam = std::clamp(1.0f - (std::min(dx, dy) - 1.0f) / 2.0f, 0.0f, 1.0f);
            value *= 1.0f - 0.22f * seam;
            pixels[static_cast<size_t>(y * size + x)] = Grey(value);
        }
    }
    return Finish(Texture::Create(size, size), std::move(pixels), "PanelTexture");
}

void DressSurfaces(const MaterialPtr& ground, const MaterialPtr& wall, const MaterialPtr& stone) {
    auto grid = MakeGridTexture(256, 4); // 2 m tiles of 0.5 m cells
    auto fine = MakeGridTexture(128, 2); // 1 m tiles for the built pieces
    auto panel = MakePanelTexture(256);  // 4 m wall panels
    auto dress = [](const MaterialPtr& material, const std::shared_ptr<Texture>& texture, float perMetre,
                    float specular) {
        // A null material is skipped, so a level may leave any of the three out.
        if (!material) return;
        material->SetTexture(material->mainTextureId(), texture);
        material->SetFloat(Material::kWorldTextureScale, perMetre);
        material->SetFloat(Material::kSpecular, specular);
    };
    // The scale is tiles per metre, the inverse of the tile size: 0.5 for 2 m, 0.25 for 4 m and 1
    // for 1 m. Change it together with the texture's cell count to keep the cells at their size.
    dress(ground, grid, 0.5f, 0.08f);
    dress(wall, panel, 0.25f, 0.05f);
    dress(stone, fine, 1.0f, 0.15f);
}

GameObject& BuildFloorSurface(Transform& parent, float minX, float maxX, float minZ, float maxZ,
                              float holeMinX, float holeMaxX, float holeMinZ, float holeMaxZ,
                              const MaterialPtr& material) {
    // Both lists must ascend, with the hole inside the floor; otherwise cells overlap or turn
    // over.
    const std::array<float, 4> xs{minX, holeMinX, holeMaxX, maxX};
    const std::array<float, 4> zs{minZ, holeMinZ, holeMaxZ, maxZ};
    auto mesh = Mesh::Create("FloorSurface");
    for (float z : zs) {
        for (float x : xs) {
            mesh->vertices.emplace_back(x, 0.0f, z);
            mesh->normals.push_back(Vector3::up);
            mesh->uv.emplace_back(x, z);
        }
    }
    // Vertices were added row by row, four to a row, so column 2 of row 1 is index 6.
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * 4 + i); };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue; // the hole
            // Going from a toward +z and then +x makes the triangles' cross product point up, in
            // agreement with the normals.
            uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, a, c, d});
        }
    }
    mesh->UploadMeshData();
    GameObject& floor = GameObject::Create("FloorSurface", &parent);
    floor.AddComponent<MeshRenderer>(mesh, material);
    floor.SetStatic(true);
    return floor;
}

} // namespace content
