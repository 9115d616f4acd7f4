#pragma once

#include "engine/core/Color.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

// An RGBA image with 8 bits per channel, kept on the CPU so that headless runs and
// tests can read it; the window's renderer uploads it when it is first drawn and
// again after every Apply().
class Texture : public std::enable_shared_from_this<Texture> {
public:
    Texture(int width, int height, const Color32& fill = Color32(255, 255, 255, 255));
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height,
                                           const Color32& fill = Color32(255, 255, 255, 255));
    // Reads a PNG (or any format stb_image reads); nullptr and a logged error when
    // the file cannot be read.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
    static std::shared_ptr<Texture> LoadFromMemory(const uint8_t* data, size_t size,
                                                   std::string_view name = {});
    // Shared 1 x 1 textures.
    static const std::shared_ptr<Texture>& white();
    static const std::shared_ptr<Texture>& black();

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }
    int width() const { return _width; }
    int height() const { return _height; }
    FilterMode filterMode() const { return _filter; }
    void SetFilterMode(FilterMode mode) {
        _filter = mode;
        ++_version;
    }
    TextureWrapMode wrapMode() const { return _wrap; }
    void SetWrapMode(TextureWrapMode mode) {
        _wrap = mode;
        ++_version;
    }

    // Rows from the bottom up (row 0 is the lowest), as texture coordinates run.
    const std::vector<Color32>& pixels() const { return _pixels; }
    Color32 GetPixel(int x, int y) const;
    // Bilinear sample at texture coordinates, wrapped or clamped as the wrap mode says.
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, const Color32& color);
    void SetPixels(std::vector<Color32> pixels);
    void Fill(const Color32& color);
    // Marks the pixels changed, so the renderer uploads them again.
    void Apply() { ++_version; }
    void Resize(int width, int height);

    // Writes the pixels as a PNG (top row first, as image files go). False on failure.
    bool SaveToPng(const std::filesystem::path& path) const;

    // Grows whenever the pixels or the sampling settings changed.
    uint64_t version() const { return _version; }
    // Stable id for the renderer's caches.
    uint64_t uid() const { return _uid; }
    virtual bool isRenderTexture() const { return false; }

protected:
    std::string _name;
    int _width;
    int _height;
    FilterMode _filter = FilterMode::Bilinear;
    TextureWrapMode _wrap = TextureWrapMode::Repeat;
    std::vector<Color32> _pixels;
    uint64_t _version = 1;
    uint64_t _uid;
};

// Writes RGBA rows given top row first as a PNG file.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<Color32>& topDownPixels);

} // namespace engine
