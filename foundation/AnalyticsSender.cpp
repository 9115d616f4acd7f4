/*
 * Writes game events to the debug log and runs the boot step that opens the game scene. The keyed
 * SendEvent overloads share one static map, which they clear and refill, so it holds just the last
 * keyed event. Awake marks the object to outlive scene loads and records it as the instance; Start
 * then runs Boot, which restores transId before it loads the scene. Two small components forward
 * their own message text to SendEvent.
 */
#include "foundation/AnalyticsSender.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "foundation/TimersHelper.h"

#include <fmt/format.h>

namespace Korvane::Network {

void AnalyticsSender::SendEvent(std::string_view message) {
    Log::Debug(fmt::format("analytics: {}", message));
}

void AnalyticsSender::SendEvent(AnalyticsEventType, std::string_view key, std::string_view value) {
    auto& pack = _singleValuePack.get();
    // Clearing first leaves a single pair, its spaces replaced: key "id" with value "big red box"
    // is kept as big_red_box.
    pack.clear();
    pack[std::string(key)] = RemoveSpaces(value);
    Log::Debug(fmt::format("analytics: {}={}", key, pack[std::string(key)]));
}

void AnalyticsSender::SendEvent(std::string_view name, std::string_view key, std::string_view value) {
    auto& pack = _singleValuePack.get();
    pack.clear();
    pack[std::string(key)] = RemoveSpaces(value);
    Log::Debug(fmt::format("analytics: {} {}={}", name, key, pack[std::string(key)]));
}

std::string AnalyticsSender::RemoveSpaces(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == ' ') c = '_';
    }
    return result;
}

void AnalyticsSender::Awake() {
    // Boot loads the next scene in Single mode, which would otherwise remove this object with the
    // old scene.
    World::Current().DontDestroyOnLoad(gameObject());
    _instance = Ref<AnalyticsSender>(this);
}

void AnalyticsSender::Start() {
    StartRoutine(Boot());
}

Routine AnalyticsSender::Boot() {
    _typeNames =
        std::array<std::string, 6>{"Build", "ItemSelected", "ItemSelectFail", "UI", "Reward", "Death"};
    _transId = Prefs::GetInt("transId", 0);
    World::Current().LoadScene(_gameSceneName, LoadSceneMode::Single);
    co_await TimersHelper::Wait2;
}

} // namespace Korvane::Network

namespace Korvane {

void AwakeAnalyticsEvent::Awake() {
    Network::AnalyticsSender::SendEvent(_message);
}

void SendAnalyticsEvent::Send() {
    Network::AnalyticsSender::SendEvent(_message);
}

} // namespace Korvane
