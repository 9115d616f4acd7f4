#pragma once

// Pictures of the game taken in a real window (run under xvfb-run), read back to look for
// what they must show, and kept for the docs when asked.
#include "engine/core/Color.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"

#include <cstdlib>
#include <filesystem>

namespace content::testing {

// A window of `width` x `height` running `frames` fixed sixtieths of a second, its last
// frame written to `picture`.
inline engine::WindowOptions ShotWindow(const std::filesystem::path& picture, int frames, int width = 1280,
                                        int height = 720) {
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.frames = frames;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.screenshotPath = picture;
    return options;
}

// How many of the picture's pixels `match` picks.
template <class Match>
int CountPixels(const engine::Texture& image, Match match) {
    int count = 0;
    for (const engine::Color32& p : image.pixels())
        count += match(p) ? 1 : 0;
    return count;
}

// Copies the picture to the file the environment variable names, if it names one (how the
// pictures in docs/ are made).
inline void KeepShot(const std::filesystem::path& picture, const char* variable = "KORVANE_SHOT_OUT") {
    if (const char* out = std::getenv(variable))
        std::filesystem::copy_file(picture, out, std::filesystem::copy_options::overwrite_existing);
}

} // namespace content::testing
