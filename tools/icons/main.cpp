// Draws the item icons: every weapon, skin, leg and prop record's look, posed in a small studio
// and written to <out>/<icon>.png. Needs a display (run it under xvfb-run; see docs/DATA.md).
#include "content/Content.h"
#include "content/Items.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tools/icons/IconStudio.h"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kUsage = R"(usage: korvane_icons [--out DIR]

  --out DIR   folder the icons are written to (default: the game's data, icons/)
  --help      this text
)";

constexpr const char* kStudioScene = "IconStudio";

} // namespace

// Returns 0 when no job failed or help was asked for, 1 when setup or an icon failed, and 2 for a
// bad command line.
int main(int argc, char** argv) {
    std::filesystem::path out = engine::Paths::ResourcesPath() / "icons";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A missing or empty folder falls through to the usage error. The value is consumed here,
        // so the loop doesn't read it as an option.
        if (arg == "--out" && i + 1 < argc && *argv[i + 1]) {
            out = argv[++i];
            continue;
        }
        std::fprintf(stderr, "korvane_icons: unknown option or missing value: %s\n%s", argv[i], kUsage);
        return 2;
    }
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "korvane_icons: cannot make the folder %s: %s\n", out.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    // Declared before the studio and so destroyed after it: the studio's destructor still has a
    // world to remove its objects from.
    engine::World world;
    content::RegisterAll();
    // The scene's builder does nothing; the studio adds its own objects later.
    engine::SceneRegistry::Register(kStudioScene, [] {});
    world.LoadScene(kStudioScene);
    const auto jobs = tools::CollectIconJobs(content::ItemDatabases());
    if (jobs.empty()) {
        std::fprintf(stderr, "korvane_icons: no item names an icon\n");
        return 1;
    }
    // Made once the studio scene is open (loading it clears what was made before).
    std::optional<tools::IconStudio> studio;

    // Frame n draws job n - 1, staged after the frame before; its picture is read after it.
    size_t next = 0;
    // Index of the job now on the stage, or -1 when it is empty.
    int staged = -1;
    int written = 0, failed = 0;
    engine::WindowOptions options;
    options.title = "Korvane icons";
    options.width = 320;
    options.height = 180;
    options.hidden = true;
    options.vsync = false;
    options.confirmQuit = false;
    options.capturePointer = false;
    options.fixedFrameTime = 1.0f / 60.0f;
    // One frame passes before the first job is staged and one is spare. With three jobs, staging
    // starts after frame 1, frames 2 to 4 draw them, and frame 5 is left over.
    options.frames = static_cast<int>(jobs.size()) + 2;
    // Jobs that draw nothing are counted as failed and passed over in the same call, so they use
    // up no frame. When the list runs out, `staged` stays -1 and later frames write nothing.
    auto stageNext = [&] {
        staged = -1;
        while (next < jobs.size() && staged < 0) {
            if (studio->Stage(jobs[next]))
                staged = static_cast<int>(next);
            else
                ++failed;
            ++next;
        }
        if (staged < 0) studio->Clear();
    };
    options.afterFrame = [&](int frame) {
        if (!studio) studio.emplace();
        if (frame > 1 && staged >= 0) {
            const tools::IconJob& job = jobs[static_cast<size_t>(staged)];
            auto file = engine::Paths::SafeJoin(out, job.name + ".png");
            auto icon = studio->Capture();
            // An unusable file name, a failed read-back and a failed save all count as one failed
            // icon, and the run goes on.
            if (file && icon && icon->SaveToPng(*file)) {
                ++written;
                engine::Log::Info(fmt::format("Icon {} written", file->string()));
            } else {
                ++failed;
                engine::Log::Error(fmt::format("Icon \"{}\" was not written", job.name));
            }
        }
        // Comes after the capture, because staging replaces the look that was just drawn.
        stageNext();
    };
    // The callback holds references to the locals above, which stay alive until this call returns.
    if (engine::RunWindowed(world, options) != 0) {
        std::fprintf(stderr, "korvane_icons: no window with OpenGL 3.3 could open (run under xvfb-run)\n");
        return 1;
    }
    std::printf("korvane_icons: %d icons written to %s, %d not\n", written, out.string().c_str(), failed);
    return failed == 0 ? 0 : 1;
}
