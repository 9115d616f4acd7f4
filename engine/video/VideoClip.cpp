/*
 * Checks a folder of numbered PNG frames, or takes frames made in code, and hands out one frame at
 * a time as RGBA pixels. Loading a folder keeps the paths, the frame rate and the first frame's
 * size; DecodeFrame reads the file again on each call. The two sources exclude each other: filling
 * one clears the other, and DecodeFrame tries the frames in memory first.
 */
#include "engine/video/VideoClip.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace engine {

static_assert(sizeof(Color32) == 4, "frames are copied as packed RGBA bytes");
namespace {

// "0007.png" -> 7; -1 for names that are not a number and ".png".
long FrameNumber(const std::filesystem::path& file) {
    if (file.extension() != ".png") return -1;
    std::string stem = file.stem().string();
    // Nine digits at most, so the value fits even a 32-bit long; a sign or a space fails the digit
    // test.
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), ::isdigit)) return -1;
    return std::strtol(stem.c_str(), nullptr, 10);
}

} // namespace

// New values stay in locals until the last check has passed, so a failed check leaves the members
// untouched.
bool VideoClip::LoadFolder(const std::filesystem::path& folder) {
    auto fail = [&](const std::string& why) {
        Log::Error(fmt::format("Video clip '{}': {}: {}", name(), folder.string(), why));
        return false;
    };
    std::ifstream info(folder / "clip.json");
    if (!info) return fail("no clip.json");
    nlohmann::json json = nlohmann::json::parse(info, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail("clip.json is not a JSON object");
    auto rate = json.find("frameRate");
    if (rate == json.end() || !rate->is_number() || !(rate->get<double>() > 0) ||
        !std::isfinite(rate->get<double>()))
        return fail("clip.json needs a positive \"frameRate\"");

    std::map<long, std::filesystem::path> numbered;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        long number = FrameNumber(entry.path().filename());
        if (number < 0) continue;
        // The map sorts by value, so 10 follows 9 even without leading zeros, and 7.png beside
        // 0007.png counts as a duplicate.
        if (!numbered.emplace(number, entry.path()).second)
            return fail(fmt::format("frame {} appears twice", number));
    }
    // A folder that cannot be opened gives an empty loop and sets the error code, hence the test
    // after it.
    if (error) return fail(error.message());
    if (numbered.empty()) return fail("no numbered PNG frames");
    long first = numbered.begin()->first;
    if (first > 1) return fail(fmt::format("frames start at {}, not at 0 or 1", first));
    std::vector<std::filesystem::path> files;
    long expected = first;
    // A frame index is a position in this list, so a gap would shift the later frames: 1, 2, 4
    // fails with frame 3 missing.
    for (auto& [number, path] : numbered) {
        if (number != expected) return fail(fmt::format("frame {} is missing", expected));
        files.push_back(path);
        ++expected;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(files.front().string().c_str(), &w, &h, &channels))
        return fail(fmt::format("{} is not a readable PNG", files.front().filename().string()));

    _folder = folder;
    _files = std::move(files);
    _frames.clear();
    _count = _files.size();
    _frameRate = rate->get<float>();
    _width = w;
    _height = h;
    return true;
}

// Each frame is cut or padded to width * height, a negative side counting as 0. A rate not above
// 0, NaN included, is stored as 0, which makes loaded() false.
void VideoClip::SetFrames(int width, int height, float frameRate, std::vector<std::vector<Color32>> frames) {
    _folder.clear();
    _files.clear();
    _frames = std::move(frames);
    for (auto& frame : _frames)
        frame.resize(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
    _count = _frames.size();
    _frameRate = frameRate > 0 ? frameRate : 0;
    _width = width;
    _height = height;
}

VideoClip* VideoClip::Load(std::string name, const std::filesystem::path& folder) {
    auto clip = std::make_unique<VideoClip>();
    // Named before loading because LoadFolder puts the name in its errors.
    clip->SetName(name);
    if (!clip->LoadFolder(folder)) return nullptr;
    return static_cast<VideoClip*>(&Resources::Add(std::move(clip), name));
}

bool VideoClip::DecodeFrame(int index, std::vector<Color32>& pixels) const {
    if (index < 0 || static_cast<size_t>(index) >= _count) return false;
    if (!_frames.empty()) {
        pixels = _frames[static_cast<size_t>(index)];
        return true;
    }
    const std::filesystem::path& file = _files[static_cast<size_t>(index)];
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever channels the file has, which the 4 bytes a pixel in the copy
    // below rely on.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error(
            fmt::format("Video clip '{}': cannot read {}: {}", name(), file.string(), stbi_failure_reason()));
        return false;
    }
    // On a mismatch pixels keeps its old content; the decoded data is freed either way.
    bool sameSize = w == _width && h == _height;
    if (sameSize) {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        std::memcpy(pixels.data(), data, pixels.size() * 4);
    } else {
        Log::Error(fmt::format("Video clip '{}': {} is {}x{}, the clip is {}x{}", name(),
                               file.filename().string(), w, h, _width, _height));
    }
    stbi_image_free(data);
    return sameSize;
}

} // namespace engine
