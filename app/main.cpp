// The game's entry point: in a window, or headless for a given number of
// simulated seconds.
#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    bool headless = false;
    bool help = false;
    bool probeWindow = false;
    double seconds = 10;
    std::optional<std::string> dataDir;
    std::optional<uint32_t> seed;
};

const char* kUsage = R"(usage: korvane [options]

  --headless           run without a window, as fast as the machine allows
  --seconds N          with --headless: simulated seconds to run (default 10)
  --data-dir DIR       folder for settings and caches (default $XDG_DATA_HOME/korvane)
  --seed S             seed of the random source
  --help               this text
)";

bool ParseNumber(std::string_view text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(std::string(text), &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korvane: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--probe-window") {
            options.probeWindow = true;
        } else if (arg == "--seconds") {
            auto text = value();
            if (!text || !ParseNumber(*text, options.seconds) || options.seconds < 0) {
                std::fprintf(stderr, "korvane: --seconds takes a number of seconds\n");
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            auto text = value();
            if (!text) return std::nullopt;
            options.dataDir = std::string(*text);
        } else if (arg == "--seed") {
            auto text = value();
            double seed = 0;
            if (!text || !ParseNumber(*text, seed) || seed < 0) {
                std::fprintf(stderr, "korvane: --seed takes a non-negative integer\n");
                return std::nullopt;
            }
            options.seed = static_cast<uint32_t>(seed);
        } else {
            std::fprintf(stderr, "korvane: unknown option %s\n%s", argv[i], kUsage);
            return std::nullopt;
        }
    }
    return options;
}

int RunHeadless(const Options& options) {
    using namespace engine;
    World world;
    world.System<SettingsService>().SetStore(
        SqliteSettingsStore::Open(Paths::PersistentDataPath() / "settings.db"));
    Services::Current().UseGameSetup();
    content::RegisterAll();
    world.LoadScene(content::kBootScene);

    constexpr float kFrame = 1.0f / 60.0f;
    const long frames = std::lround(options.seconds / kFrame);
    auto started = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i)
        world.Frame(kFrame);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n",
                fmt::format("korvane headless: {} frames, {:.2f} simulated seconds, {:.3f} wall seconds",
                            frames, frames * static_cast<double>(kFrame), wall)
                    .c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) return 2;
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->dataDir) engine::Paths::SetPersistentDataPath(*options->dataDir);
    engine::Random::InitState(options->seed ? *options->seed : static_cast<uint32_t>(std::time(nullptr)));
    if (options->probeWindow) return 1;
    if (!options->headless) {
        std::fprintf(stderr, "korvane: this build has no window yet; run it with --headless\n");
        return 1;
    }
    return RunHeadless(*options);
}
