// The game's entry point: in a window, or headless for a given number of
// simulated seconds.
#include "character/player/CharacterController.h"
#include "content/Content.h"
#include "content/Startup.h"
#include "content/WindowPlay.h"
#include "content/TouchControls.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "engine/render/Window.h"
#include "engine/render/WindowRunner.h"
#include "foundation/input/InputProvider.h"
#include "health/Health.h"
#include "health/RagdollController.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The parsed command line. The defaults describe a plain game in a window. An empty dataDir or
// seed means that the option was not given: main then leaves the data path alone and seeds from
// the clock.
struct Options {
    bool headless = false;
    bool help = false;
    bool probeWindow = false;
    bool verbose = false;
    double seconds = 10;
    std::optional<std::string> dataDir;
    std::optional<uint32_t> seed;
    engine::WindowOptions window;
    bool touch = false;
};

// Goes to stdout for --help and to stderr after a refused or unknown option. It repeats defaults
// that are held elsewhere, such as the 10 seconds in Options, so the two have to change together.
const char* kUsage = R"(usage: korvane [options]

  (no option)          play in a window; Escape asks whether to quit
  --windowed WxH       window size in pixels (default 1280x720)
  --fullscreen         fill the screen
  --touch              show the touch controls (stick, look pad, buttons) on screen
  --screenshot PATH    with --frames N: write a PNG of frame N to PATH and exit
  --frames N           run N frames of 1/60 s in the window, then exit
  --headless           run without a window, as fast as the machine allows
  --seconds N          with --headless: simulated seconds to run (default 10)
  --data-dir DIR       folder for settings and caches (default $XDG_DATA_HOME/korvane)
  --seed S             seed of the random source
  --probe-window       exit 0 when a window can open on a real display here, 1 otherwise
  --verbose            also print the routine state changes (debug lines)
  --help               this text
)";

// The longest headless run: beyond it the frame count stops being a sane number.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// A plain decimal number (no hexadecimal, no infinity or NaN); `integer` refuses a fraction or
// an exponent.
bool ParseNumber(std::string_view text, double& out, bool integer = false) {
    // from_chars does not accept a leading plus, so one is dropped here: "+5" reads as 5, while
    // "++5" still fails on the second plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        // This filter keeps out "inf" and "nan", which from_chars itself would parse. With
        // `integer` set, "2.5" and "1e3" fail here too.
        bool allowed = digit || c == '+' || c == '-' || (!integer && (c == '.' || c == 'e' || c == 'E'));
        if (!allowed) return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "5-3" passes the filter, but parsing stops after the 5 and
    // the end check refuses it. `out` then already holds 5, so callers must go by the result.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// A refused option: what is wrong, then the usage line.
std::nullopt_t Refuse(std::string_view message) {
    // A string_view need not end in a zero byte, so its length is passed as the precision, which
    // printf expects as an int.
    std::fprintf(stderr, "korvane: %.*s\n%s", static_cast<int>(message.size()), message.data(), kUsage);
    return std::nullopt;
}

// Reads the arguments from left to right, so a repeated option overwrites its earlier value. An
// empty result means that the reason is already on stderr, and main then exits with 2.
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as the value and moves `i` past it, so that the loop does not
        // read it again as an option.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korvane: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        auto number = [&](double& out, double minimum, double maximum, bool integer = false) {
            auto text = value();
            // A missing or malformed value gives false before the range is looked at. Both bounds
            // are inclusive.
            return text && ParseNumber(*text, out, integer) && out >= minimum && out <= maximum;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--touch") {
            options.touch = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--probe-window") {
            options.probeWindow = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--fullscreen") {
            options.window.fullscreen = true;
        } else if (arg == "--seconds") {
            if (!number(options.seconds, 0, kMaxSeconds))
                return Refuse("--seconds takes a number of seconds, at most a year (31536000)");
        } else if (arg == "--frames") {
            double frames = 0;
            // The upper bound keeps the cast to int below in range.
            if (!number(frames, 1, 1e9)) return Refuse("--frames takes a number of frames");
            options.window.frames = static_cast<int>(frames);
            // A counted run advances by a fixed time per frame, so its length in game time does
            // not depend on the machine: 300 frames are 5 seconds.
            options.window.fixedFrameTime = 1.0f / 60.0f;
        } else if (arg == "--screenshot") {
            auto text = value();
            if (!text) return std::nullopt;
            options.window.screenshotPath = std::string(*text);
        } else if (arg == "--windowed") {
            auto text = value();
            int width = 0, height = 0;
            // sscanf needs a terminated string, hence the copy. Both numbers must be read, so
            // "1280" alone fails, and neither side may be under 64 pixels.
            if (!text || std::sscanf(std::string(*text).c_str(), "%dx%d", &width, &height) != 2 ||
                width < 64 || height < 64) {
                std::fprintf(stderr, "korvane: --windowed takes a size like 1280x720\n");
                return std::nullopt;
            }
            options.window.width = width;
            options.window.height = height;
        } else if (arg == "--data-dir") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->empty()) return Refuse("--data-dir takes a folder");
            options.dataDir = std::string(*text);
        } else if (arg == "--seed") {
            double seed = 0;
            // The upper bound is the largest uint32_t. A double holds the integers up to it
            // exactly, so the cast loses nothing.
            if (!number(seed, 0, 4294967295.0, true)) return Refuse("--seed takes a non-negative integer");
            options.seed = static_cast<uint32_t>(seed);
        } else {
            std::fprintf(stderr, "korvane: unknown option %s\n%s", argv[i], kUsage);
            return std::nullopt;
        }
    }
    // Checked after the loop because the two options may come in either order. A count of 0 stands
    // for no --frames, as that option takes no less than 1.
    if (!options.window.screenshotPath.empty() && options.window.frames == 0) {
        std::fprintf(stderr, "korvane: --screenshot needs --frames N\n");
        return std::nullopt;
    }
    return options;
}

// The world every run starts from: the stored settings, the services and the boot scene.
// False when the game cannot be played here (the reason is logged).
bool Boot(engine::World& world) {
    return content::BootGame(world);
}

// What a headless run tells about the player: where it is, how it moves, how often it died.
class PlayerWatch {
public:
    // Runs after each headless frame. The scene is searched only while no character is held, so a
    // player that appears late is still picked up.
    void Sample(engine::World& world) {
        if (!_character)
            _character = engine::Ref<Korvane::CharacterController>(
                world.FindFirstObjectOfType<Korvane::CharacterController>());
        Korvane::CharacterController* character = _character.get();
        if (!character) return;
        if (auto* health = character->GetComponentInParent<Korvane::Health>()) {
            // Counts the change from alive to dead, not the dead frames: a player lying dead for
            // 100 samples adds one death, and the next counts only after a sample has seen it
            // alive.
            if (health->IsDead && !_wasDead) ++_deaths;
            _wasDead = health->IsDead;
        }
    }
    std::string Line() const {
        Korvane::CharacterController* character = _character.get();
        if (!character) return "no player in the scene";
        const engine::Vector3 at =
            character->rigidbody() ? character->rigidbody()->position() : character->transform().position();
        const auto* ragdoll = character->ragdollController();
        // The first match wins, so a dead player is reported as dead even while its ragdoll is
        // active. Death comes from the last sample; the other states are read now.
        const char* state = _wasDead                       ? "dead"
                            : ragdoll && ragdoll->IsActive ? "ragdolled"
                            : character->IsGrounded        ? "hovering"
                                                           : "in the air";
        return fmt::format("player at ({:.2f}, {:.2f}, {:.2f}), {}, deaths {}", at.x, at.y, at.z, state,
                           _deaths);
    }
    int deaths() const { return _deaths; }

private:
    engine::Ref<Korvane::CharacterController> _character;
    bool _wasDead = false;
    int _deaths = 0;
};

// Steps the world without waiting between frames. It returns 1 when the boot fails and 0
// otherwise, however often the player died.
int RunHeadless(const Options& options) {
    engine::World world;
    if (!Boot(world)) return 1;
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr long kReportEvery = 5 * 60;
    // Rounded because the float 1/60 is slightly too large: 10 seconds divide to just under 600,
    // and cutting off the fraction would run 599 frames.
    const long frames = std::lround(options.seconds / kFrame);
    PlayerWatch watch;
    // Started after the boot, so loading is not part of the wall time.
    auto started = std::chrono::steady_clock::now();
    for (long i = 1; i <= frames; ++i) {
        world.Frame(kFrame);
        watch.Sample(world);
        // The second test reports the end state of a run that is no multiple of 5 seconds: 7
        // seconds print at frames 300 and 420. With 0 seconds only the summary line appears.
        if (i % kReportEvery == 0 || i == frames)
            std::printf("%s\n", fmt::format("{:6.2f} s  frame {:5}  {}", i * static_cast<double>(kFrame), i,
                                            watch.Line())
                                    .c_str());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n",
                fmt::format("korvane headless: {} frames, {:.2f} simulated seconds, {:.3f} wall seconds, "
                            "{} deaths",
                            frames, frames * static_cast<double>(kFrame), wall, watch.deaths())
                    .c_str());
    return 0;
}

int RunInWindow(const Options& options) {
    using namespace engine;
    World world;
    // Input and sound come from SDL once the window is there.
    auto backend = std::make_unique<SdlInputBackend>();
    // Taken before the move below hands the ownership to the input system. The window's event
    // handler uses this pointer, so the backend must stay alive as long as events arrive.
    SdlInputBackend* sdl = backend.get();
    world.System<InputSystem>().SetBackend(std::move(backend));
    // Hooked up before RunWindowed, so that the handler is in place when the window opens.
    Window::Opened().Add([sdl](Window& window) {
        window.events.Add([sdl](const SDL_Event& event) { sdl->HandleEvent(event); });
    });
    // A sound device that cannot be opened does not stop the game; it runs on without one.
    if (auto device = SdlAudioDevice::Open()) AudioSystem::Get().UseDevice(std::move(device));
    if (!Boot(world)) return 1;
    WindowOptions window = options.window;
    content::ConnectWindowPlay(world, window);
    return RunWindowed(world, window);
}

} // namespace

// Help and the window probe return before a world is made. The data path, the seed and the touch
// setting are put in place before either run boots the game, because booting already reads the
// stored settings.
int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) return 2;
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    engine::Log::SetConsoleLevel(options->verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    if (options->probeWindow) return engine::ProbeWindow() ? 0 : 1;
    if (options->dataDir) engine::Paths::SetPersistentDataPath(*options->dataDir);
    // The clock counts whole seconds, so two runs started within the same second without --seed
    // share a seed.
    engine::Random::InitState(options->seed ? *options->seed : static_cast<uint32_t>(std::time(nullptr)));
    content::SetTouchControls(options->touch);
    if (options->headless) return RunHeadless(*options);
    return RunInWindow(*options);
}
