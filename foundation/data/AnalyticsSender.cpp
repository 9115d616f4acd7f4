/*
 * Passes game events to the analytics service and boots the game scene. Keyed events go through
 * SendPack, which records the cleaned pair in a shared static map and then sends it, so the map
 * shows the last keyed event. Awake marks the object to survive scene loads and registers the
 * instance; Start runs Boot, which fills the type names and restores transId before it loads the
 * scene.
 */
#include "foundation/data/AnalyticsSender.h"

#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "foundation/time/TimersHelper.h"

namespace Korvane::Network {

namespace {
// The order must match AnalyticsEventType, whose value is the index: Reward is 4 and picks the
// fifth name.
constexpr const char* kTypeNames[] = {"Build", "ItemSelected", "ItemSelectFail", "UI", "Reward", "Death"};

// One key and value: the pack of the last keyed event, handed to the service.
void SendPack(std::string_view name, std::map<std::string, std::string>& pack, std::string_view key,
              std::string_view value) {
    pack.clear();
    std::string cleaned = AnalyticsSender::RemoveSpaces(value);
    pack[std::string(key)] = cleaned;
    Services::Current().analytics().Send(name, {{std::string(key), cleaned}});
}
} // namespace

void AnalyticsSender::SendEvent(std::string_view message) {
    Services::Current().analytics().Send(message);
}

void AnalyticsSender::SendEvent(AnalyticsEventType type, std::string_view key, std::string_view value) {
    auto index = static_cast<size_t>(type);
    // The enum's LAST is 6, one past the final index 5, so it and other values outside the table
    // are sent as "LAST".
    SendPack(index < std::size(kTypeNames) ? kTypeNames[index] : "LAST", _singleValuePack.get(), key, value);
}

void AnalyticsSender::SendEvent(std::string_view name, std::string_view key, std::string_view value) {
    SendPack(name, _singleValuePack.get(), key, value);
}

std::string AnalyticsSender::RemoveSpaces(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == ' ') c = '_';
    }
    return result;
}

void AnalyticsSender::Awake() {
    World::Current().DontDestroyOnLoad(gameObject());
    _instance.KeepLast(*this);
}

void AnalyticsSender::Start() {
    StartRoutine(Boot());
}

Routine AnalyticsSender::Boot() {
    // The target array has six places, as many as there are names; at() would throw if this list
    // alone grew.
    for (size_t i = 0; i < std::size(kTypeNames); ++i)
        _typeNames->at(i) = kTypeNames[i];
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
