/*
 * Keeps an image as a flat array of RGBA pixels, fills it from encoded files or memory, samples it
 * and writes it out as PNG. Rows are stored bottom first, so decoding flips the image on the way
 * in and SaveToPng flips it back on the way out. Loading goes through SetPixels, which insists on
 * a matching pixel count. Changes are announced through a version counter: bulk edits raise it
 * themselves, while single-pixel writes wait for Apply().
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

// The first id is 1. The atomic counter keeps ids distinct even when textures are made on several
// threads.
uint64_t NextUid() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

} // namespace

// Sizes below 1 become 1, so there is at least one pixel and the clamps in GetPixel have a valid
// range. The pixel count reads _width and _height, which works because both are declared before
// _pixels.
Texture::Texture(int width, int height, const Color32& fill)
    : _width(std::max(width, 1)), _height(std::max(height, 1)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), fill), _uid(NextUid()) {}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::Create(int width, int height, const Color32& fill) {
    return std::make_shared<Texture>(width, height, fill);
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    // The flip flag is stb_image's own global setting, so it is put back right after decoding;
    // otherwise other users of the library would get flipped images too.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds, which is what makes the copy of 4 bytes
    // per pixel below correct.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        Log::Error(fmt::format("Cannot read the image {}: {}", path.string(), stbi_failure_reason()));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(w, h);
    std::vector<Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::memcpy(pixels.data(), data, pixels.size() * 4);
    stbi_image_free(data);
    texture->SetPixels(std::move(pixels));
    // The name is the file name without folder or extension: "art/hero.png" becomes "hero".
    texture->SetName(path.stem().string());
    return texture;
}

// Same steps as Load, but the caller supplies the name, which also identifies the image in the
// error message.
std::shared_ptr<Texture> Texture::LoadFromMemory(const uint8_t* bytes, size_t size, std::string_view name) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        Log::Error(fmt::format("Cannot decode the image {}: {}", name, stbi_failure_reason()));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(w, h);
    std::vector<Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::memcpy(pixels.data(), data, pixels.size() * 4);
    stbi_image_free(data);
    texture->SetPixels(std::move(pixels));
    texture->SetName(name);
    return texture;
}

// Created on first use and then shared by every caller. Only the pointer is const, so writing to
// this texture changes it for everyone who holds it.
const std::shared_ptr<Texture>& Texture::white() {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = Create(1, 1, Color32(255, 255, 255, 255));
        t->SetName("white");
        return t;
    }();
    return texture;
}

const std::shared_ptr<Texture>& Texture::black() {
    static const std::shared_ptr<Texture> texture = [] {
        auto t = Create(1, 1, Color32(0, 0, 0, 255));
        t->SetName("black");
        return t;
    }();
    return texture;
}

// Coordinates outside the image read the nearest edge pixel, whatever the wrap mode;
// GetPixelBilinear applies the wrap mode before it calls this.
Color32 Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)];
}

Color Texture::GetPixelBilinear(float u, float v) const {
    auto wrap = [this](int i, int n) {
        if (_wrap == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
        // The remainder of a negative index is negative or zero in C++: with n = 4, index -1 gives
        // -1 and is moved to 3.
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    // Pixel centres lie at half positions, so subtracting 0.5 puts them on whole numbers. With a
    // width of 4, u = 0.5 gives 1.5, an even mix of columns 1 and 2; u = 0 gives -0.5, which mixes
    // columns 3 and 0 when repeating and stays on column 0 when clamping.
    float fx = u * static_cast<float>(_width) - 0.5f;
    float fy = v * static_cast<float>(_height) - 0.5f;
    // Converting NaN or infinity to int is undefined, so such coordinates stop here.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return Color::clear;
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0);
    float ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) { return Color(GetPixel(wrap(x, _width), wrap(y, _height))); };
    Color bottom = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    Color top = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

// Writes outside the image are dropped, unlike reads, which clamp. The version stays as it is, so
// a batch of writes needs one Apply() at the end.
void Texture::SetPixel(int x, int y, const Color32& color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] = color;
}

void Texture::SetPixels(std::vector<Color32> pixels) {
    // A wrong count leaves both the pixels and the version untouched.
    if (pixels.size() != _pixels.size()) {
        Log::Error(fmt::format("SetPixels on {}: {} pixels given, {} expected", _name, pixels.size(),
                               _pixels.size()));
        return;
    }
    _pixels = std::move(pixels);
    ++_version;
}

void Texture::Fill(const Color32& color) {
    std::fill(_pixels.begin(), _pixels.end(), color);
    ++_version;
}

// The old content is not kept: every pixel becomes transparent black. The uid stays the same, so
// the version is what tells a cache that the image changed.
void Texture::Resize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), Color32(0, 0, 0, 0));
    ++_version;
}

bool Texture::SaveToPng(const std::filesystem::path& path) const {
    std::vector<Color32> flipped(_pixels.size());
    // With a height of 3, stored row 0 lands in output row 2, row 1 stays and row 2 becomes row 0.
    for (int y = 0; y < _height; ++y) {
        std::copy_n(_pixels.begin() + static_cast<ptrdiff_t>(y) * _width, _width,
                    flipped.begin() + static_cast<ptrdiff_t>(_height - 1 - y) * _width);
    }
    return WritePng(path, _width, _height, flipped);
}

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<Color32>& pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Log::Error(fmt::format("Cannot write {}: the image is {} x {} with {} pixels", path.string(), width,
                               height, pixels.size()));
        return false;
    }
    std::error_code error;
    // The error code keeps a failure here from throwing; the result of the write below is what the
    // caller gets.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    int ok = stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4);
    if (!ok) Log::Error(fmt::format("Cannot write the image {}", path.string()));
    return ok != 0;
}

} // namespace engine
