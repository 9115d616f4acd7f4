/*
 * Small, independent components that mostly do their work once, as a scene comes up. The launch
 * flags and the one-shot objects carry their state from run to run in Prefs, where a missing key
 * means that nothing has happened yet. The others act on the running world: they load scenes,
 * create the application objects, call initialisers or reorder the frame's loop.
 */
#include "foundation/boot/Boot.h"

#include "character/inventory/ItemsUnlocker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"

#include <SDL.h>
#include <fmt/format.h>

using namespace engine;

void PC_Boot::Start() {
    StartRoutine(Boot());
}

Routine PC_Boot::Boot() {
    co_await Seconds(0.1);
    World::Current().LoadScene("GameScene", LoadSceneMode::Single);
}

void FirstPlayChecker::Awake() {
    _isFirstPlay = Prefs::GetInt("fp", 1) == 1;
    if (_isFirstPlay) {
        Prefs::SetInt("fp", 0);
        Prefs::SetString("fpDate", Time::UtcNow().ToString("MM/dd/yyyy HH:mm:ss"));
        return;
    }
    // Reached from the second Awake on, because the first returns above and leaves "sp" unset.
    // With both keys at 0, from the third on, neither flag is true.
    _isSecondPlay = Prefs::GetInt("sp", 1) == 1;
    if (_isSecondPlay) Prefs::SetInt("sp", 0);
}

void SaveDestroy::DestroyThis() {
    Object::Destroy(gameObject());
}

void SaveDestroy::Awake() {
    if (Prefs::GetInt(_saveId, 0) == 1) Object::Destroy(gameObject());
}

void SaveDestroy::OnDestroy() {
    // The mark is written here and not in DestroyThis, so an object destroyed by other means is
    // remembered too.
    Prefs::SetInt(_saveId, 1);
}

void DisableSleep::Start() {
    // The desktop's equivalent of a screen sleep time-out of 0.
    SDL_DisableScreenSaver();
}

void InitableCaller::Awake() {
    for (auto& entry : _initables) {
        auto* initable = dynamic_cast<IInitable*>(entry.get());
        // An entry of the wrong type is logged and passed over, and the rest of the list still
        // gets its Init call.
        if (!initable) {
            Log::Error(fmt::format("InitableCaller on '{}': an entry does not implement IInitable", name()));
            continue;
        }
        initable->Init();
    }
}

namespace Korvane {

void GameSceneManager::Awake() {
    World::Current().LoadScene(_resourcesSceneName, LoadSceneMode::Additive);
    // An existing ItemsUnlocker shows that the application objects are already there, so they are
    // not made a second time.
    if (ItemsUnlocker::Instance()) return;
    if (!_appInitializers) {
        Log::Error(fmt::format("GameSceneManager on '{}' has no application-initializer template", name()));
        return;
    }
    World::Current().Instantiate(*_appInitializers);
}

} // namespace Korvane

void ChangePlayerLoop::Start() {
    World& world = World::Current();
    if (defaultLoop) {
        world.SetPlayerLoop(PlayerLoop::Default());
        return;
    }
    // This is a copy; the world keeps its old loop until SetPlayerLoop hands the edited one back.
    PlayerLoop loop = world.playerLoop();
    auto& pre = loop.preLateUpdate;
    auto found = std::find(pre.begin(), pre.end(), PlayerLoop::kParticleBeginUpdate);
    if (found == pre.end()) return;
    pre.erase(found);
    loop.postLateUpdate.emplace_back(PlayerLoop::kParticleBeginUpdate);
    world.SetPlayerLoop(std::move(loop));
}

void PC_Controls::Start() {
    if (_virtualCamera) _pov = Ref<InputAxisController>(_virtualCamera->GetComponent<InputAxisController>());
    if (_virtualCameraTitan)
        _povTitan = Ref<InputAxisController>(_virtualCameraTitan->GetComponent<InputAxisController>());
}
