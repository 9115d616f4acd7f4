// The whole level walked in a real window (run under xvfb-run; skipped without a display): from
// the start along the route through every area with the keyboard and the mouse alone, a
// picture taken in each. With KORVANE_AREA_SHOTS set to a folder the pictures are kept there as
// screenshot-area-<area>.png (docs/ holds the ones the README shows).
#include "content/Content.h"
#include "content/LevelAreas.h"
#include "content/WindowPlay.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/PointerCapture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interface/hud/PointerWhileShown.h"
#include "interface/popup/Notification.h"
#include "tests/content/GameSession.h"
#include "tests/content/WindowDriver.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace engine;
using content::LevelArea;
using content::LevelAreas;
using namespace content::testing;

namespace {

float YawOf(const Vector3& direction) {
    return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
}

// The area whose viewpoint is this route point, if any.
const LevelArea* AreaAt(const Vector3& point) {
    for (const LevelArea* area : LevelAreas::kAreas)
        if (Vector3::Distance(area->viewpoint, point) < 0.01f) return area;
    return nullptr;
}

bool Inside(const LevelArea& area, const Vector3& at) {
    return at.x >= area.minX && at.x <= area.maxX && at.z >= area.minZ && at.z <= area.maxZ;
}

// The player walking the route: the mouse turns the view toward the next point, W walks
// while it faces it, Space jumps over whatever holds the walk up. At an area's viewpoint the
// walk stops, the view turns onto what the area shows, and a picture is taken.
class RouteWalker {
public:
    RouteWalker(GameSession& game, FakeMouse& mouse, std::filesystem::path folder)
        : _game(game), _mouse(mouse), _folder(std::move(folder)) {}

    void Frame(int frame) {
        Camera* camera = Camera::main();
        if (!camera || frame < 30 || done()) return;
        const Vector3 at = _game.position();
        const float yaw = YawOf(camera->transform().forward());
        Record(frame, at, yaw);
        // The mouse turns the view only while the game holds it; a player clicks into the
        // window to give it back.
        PointerCapture* capture = PointerCapture::Current();
        if (capture && capture->captured() != _wasCaptured) {
            _wasCaptured = capture->captured();
            _events.push_back(fmt::format("frame {}: pointer {} ({})", frame,
                                          _wasCaptured ? "captured" : "free", WhoHoldsThePointer()));
        }
        if (capture && !capture->captured()) {
            Walk(false); // pressed again once the game has the keys back
            GiveThePointerBack(frame);
            return;
        }
        if (_looking) {
            Look(frame, at, yaw);
            return;
        }
        const Vector3 target = LevelAreas::kRoute[_next];
        Vector3 to = target - at;
        to.y = 0;
        if (to.Magnitude() < 0.7f) {
            Walk(false);
            if (const LevelArea* area = AreaAt(target)) {
                _looking = area;
                _lookFrames = 0;
            } else {
                ++_next;
            }
            return;
        }
        const float error = Mathf::DeltaAngle(yaw, YawOf(to));
        Turn(error);
        Walk(std::fabs(error) < 30);
        // Held up (a prop, a bot in the way): a jump, then on.
        if (Vector3::Distance(at, _lastProgressAt) > 0.5f) {
            _lastProgressAt = at;
            _lastProgressFrame = frame;
        } else if (frame - _lastProgressFrame > 45) {
            PushKey(SDLK_SPACE, true);
            _jumpRelease = frame + 4;
            _lastProgressFrame = frame;
        }
        if (_jumpRelease == frame) PushKey(SDLK_SPACE, false);
    }

    bool done() const { return _next >= LevelAreas::kRoute.size(); }
    size_t next() const { return _next; }
    // Each time the pointer changed hands, then the last 40 s of the walk: a failure shows where
    // and how it stopped.
    std::string Trace() const {
        std::string lines;
        for (const std::string& line : _events)
            lines += line + "\n";
        for (const std::string& line : _trace)
            lines += line + "\n";
        return lines;
    }
    // Where the player stood in each area when its picture was taken.
    std::map<std::string, Vector3> reached;
    std::map<std::string, std::filesystem::path> pictures;

private:
    void Record(int frame, const Vector3& at, float yaw) {
        if (frame % 30 != 0) return;
        const PointerCapture* capture = PointerCapture::Current();
        const Korvane::Health* health = _game.character->GetComponentInParent<Korvane::Health>();
        _trace.push_back(fmt::format("frame {} to point {} at ({:.2f}, {:.2f}, {:.2f}) yaw {:.1f} walking {} "
                                     "captured {} dead {} time scale {:.2f}",
                                     frame, _next, at.x, at.y, at.z, yaw, _walking,
                                     capture && capture->captured(), health && health->IsDead,
                                     Time::timeScale()));
        if (_trace.size() > 40) _trace.pop_front();
    }
    // The game let the pointer go: a popup came up (a turret refill delivered by the bots,
    // say) or the window lost its focus. A player clicks the popup's button, or into the
    // window, and plays on.
    void GiveThePointerBack(int frame) {
        if (frame < _clickFrame) return;
        if (_buttonDown) {
            _mouse.Button(false);
            _buttonDown = false;
            _clickFrame = frame + 30; // time for the popup to close and the game to take the pointer
            return;
        }
        Window& window = *Window::Current();
        Vector2 at(window.drawableWidth() * 0.5f, window.drawableHeight() * 0.5f);
        if (GameObject* button = ShownPopupButton()) {
            const auto corners = GetRectTransform(*button).GetWorldCorners();
            at = Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
        }
        _mouse.MoveTo(at);
        _mouse.Button(true);
        _buttonDown = true;
        _clickFrame = frame + 3;
    }
    static GameObject* ShownPopupButton() {
        Korvane::UI::Notification* popup = Korvane::UI::Notification::Instance();
        if (!popup || !popup->gameObject().activeInHierarchy()) return nullptr;
        for (int i = 0; i < popup->transform().childCount(); ++i) {
            GameObject& child = popup->transform().GetChild(i)->gameObject();
            if (child.name() == "Accept" && child.activeInHierarchy()) return &child;
        }
        return nullptr;
    }
    // What may hold the mouse: shown interface windows and the window's focus.
    static std::string WhoHoldsThePointer() {
        std::vector<PointerWhileShown*> shown;
        World::Current().FindObjectsOfType(shown);
        std::string who;
        for (PointerWhileShown* window : shown)
            if (window->isActiveAndEnabled()) who += window->gameObject().name() + " shown, ";
        if (ShownPopupButton() && Korvane::UI::Notification::Instance()->_textSingle)
            who += fmt::format("saying \"{}\", ", Korvane::UI::Notification::Instance()->_textSingle->text());
        SDL_Window* game = Window::Current() ? Window::Current()->sdlWindow() : nullptr;
        who += fmt::format("keyboard focus {}, mouse focus {}", SDL_GetKeyboardFocus() == game,
                           SDL_GetMouseFocus() == game);
        return who;
    }
    void Look(int frame, const Vector3& at, float yaw) {
        const LevelArea& area = *_looking;
        const float error = Mathf::DeltaAngle(yaw, YawOf(area.lookAt - at));
        ++_lookFrames;
        if (std::fabs(error) > 2 && _lookFrames < 90) {
            Turn(error);
            return;
        }
        // Still for a moment, so the camera settles behind the player, then the picture.
        if (_settle == 0) _settle = frame + 20;
        if (frame < _settle) return;
        const std::filesystem::path path = _folder / fmt::format("screenshot-area-{}.png", area.id);
        World::Current().System<RenderSystem>().CaptureScreenshot(path);
        reached[area.id] = at;
        pictures[area.id] = path;
        _looking = nullptr;
        _settle = 0;
        ++_next;
    }
    void Turn(float error) {
        const int pixels = static_cast<int>(std::clamp(error * 2.5f, -60.0f, 60.0f));
        if (pixels != 0) _mouse.Move(pixels, 0);
    }
    void Walk(bool on) {
        if (on == _walking) return;
        _walking = on;
        PushKey(SDLK_w, on);
    }

    GameSession& _game;
    FakeMouse& _mouse;
    std::filesystem::path _folder;
    size_t _next = 0;
    bool _walking = false;
    const LevelArea* _looking = nullptr;
    int _lookFrames = 0;
    int _settle = 0;
    Vector3 _lastProgressAt;
    int _lastProgressFrame = 0;
    int _jumpRelease = -1;
    int _clickFrame = 0;
    bool _buttonDown = false;
    bool _wasCaptured = false;
    std::vector<std::string> _events;
    std::deque<std::string> _trace;
};

TEST(LevelRoute, APlayerWalksFromTheStartThroughEveryAreaWithKeyboardAndMouse) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    // A server of its own that takes the fake pointer; one that dies at start (a busy machine)
    // is replaced.
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<FakeMouse> fakeMouse;
    for (int attempt = 0; attempt < 3 && !(fakeMouse && fakeMouse->ready()); ++attempt) {
        fakeMouse.reset();
        display.reset(); // gives the shared display back before the next one is set
        display = std::make_unique<PrivateDisplay>("1280x720x24");
        if (display->ready()) fakeMouse = std::make_unique<FakeMouse>();
    }
    if (!display->ready()) GTEST_SKIP() << "no X server of its own (Xvfb) can start here";
    if (!fakeMouse || !fakeMouse->ready()) GTEST_SKIP() << "the X server offers no XTest";
    FakeMouse& mouse = *fakeMouse;
    engine::testing::TempFolder folder("level-route");
    GameSession game;
    WindowInput input(game.world.world());
    content::RegisterAll();
    game.world.world().LoadScene(content::kBootScene);

    WindowOptions options;
    options.width = 960;
    options.height = 540;
    options.vsync = false;
    options.fixedFrameTime = 1.0f / 30.0f;
    options.frames = 3600;
    options.confirmQuit = false;
    content::ConnectWindowPlay(game.world.world(), options);
    RouteWalker walker(game, mouse, folder.path());
    int finishedAt = 0;
    options.afterFrame = [&](int frame) {
        if (!game.character)
            game.character = game.world.world().FindFirstObjectOfType<Korvane::CharacterController>();
        if (!game.character) return;
        walker.Frame(frame);
        // Two frames more for the last picture, then the window closes.
        if (walker.done() && finishedAt == 0) finishedAt = frame;
        if (finishedAt && frame == finishedAt + 3)
            if (Window* window = Window::Current()) window->RequestClose();
    };
    ASSERT_EQ(RunWindowed(game.world.world(), options), 0);

    EXPECT_TRUE(walker.done()) << "the route was walked to its end; it stopped on the way to point "
                               << walker.next() << ":\n"
                               << walker.Trace();
    const char* keep = std::getenv("KORVANE_AREA_SHOTS");
    for (const LevelArea* area : LevelAreas::kAreas) {
        SCOPED_TRACE(area->id);
        auto stood = walker.reached.find(area->id);
        ASSERT_NE(stood, walker.reached.end()) << "the walk reached " << area->title;
        // At its viewpoint (some stand at the area's mouth), looking at what it holds.
        EXPECT_LT(Vector3::Distance(stood->second, area->viewpoint), 1.5f);
        EXPECT_TRUE(Inside(*area, area->lookAt));
        auto image = Texture::Load(walker.pictures[area->id]);
        ASSERT_TRUE(image) << "its picture was written";
        // A picture of the level, not a blank one: the sky over it and many colours below.
        const int width = image->width(), height = image->height();
        const Color32& sky = image->pixels()[static_cast<size_t>((height - 2) * width + width / 2)];
        EXPECT_GT(sky.b, sky.r) << "the sky shows at the top";
        int lowest = 255, highest = 0;
        for (int y = 0; y < height / 2; y += 4) {
            for (int x = 0; x < width; x += 4) {
                const Color32& p = image->pixels()[static_cast<size_t>(y * width + x)];
                const int light = (p.r + p.g + p.b) / 3;
                lowest = std::min(lowest, light);
                highest = std::max(highest, light);
            }
        }
        EXPECT_GT(highest - lowest, 60) << "the ground and what stands on it";
        if (keep)
            std::filesystem::copy_file(walker.pictures[area->id],
                                       std::filesystem::path(keep) / walker.pictures[area->id].filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
