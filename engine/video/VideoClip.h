#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Color.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// A video: a numbered sequence of PNG frames and a frame rate (docs/data/video.md), or frames
// made in code. Frames are decoded when they are shown, not when the clip loads.
class VideoClip : public Asset {
public:
    // Reads the clip folder: clip.json and the numbered frames. On failure logs an error and
    // leaves the clip as it was.
    bool LoadFolder(const std::filesystem::path& folder);
    // Frames made in code, each width * height pixels, top row first.
    void SetFrames(int width, int height, float frameRate, std::vector<std::vector<Color32>> frames);

    static VideoClip* Load(std::string name, const std::filesystem::path& folder); // nullptr on failure

    int frameCount() const { return static_cast<int>(_count); }
    float frameRate() const { return _frameRate; }
    // Seconds: frames / frame rate.
    double length() const { return _frameRate > 0 ? static_cast<double>(_count) / _frameRate : 0.0; }
    int width() const { return _width; }
    int height() const { return _height; }
    bool loaded() const { return _count > 0 && _frameRate > 0; }
    const std::filesystem::path& folder() const { return _folder; }

    // Decodes frame `index` into `pixels` (width * height, top row first). A frame whose file
    // cannot be read, or whose size differs from the first frame's, fails with a logged error.
    bool DecodeFrame(int index, std::vector<Color32>& pixels) const;

private:
    std::filesystem::path _folder;
    std::vector<std::filesystem::path> _files;
    std::vector<std::vector<Color32>> _frames; // frames made in code
    size_t _count = 0;
    float _frameRate = 0;
    int _width = 0, _height = 0;
};

} // namespace engine
