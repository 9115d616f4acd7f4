#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace Korvane::Network {

enum class AnalyticsEventType {
    Build = 0,
    ItemSelected = 1,
    ItemSelectFail = 2,
    UI = 3,
    Reward = 4,
    Death = 5,
    LAST = 6
};

// The persistent boot object: it keeps itself across scene loads, loads the game
// scene when it starts, and offers the static entry points through which the game
// reports notable moments.
class AnalyticsSender : public Behaviour {
public:
    std::string _gameSceneName;

    static AnalyticsSender* Instance() { return _instance.get(); }
    static int transId() { return _transId; }
    static const std::array<std::string, 6>& typeNames() { return _typeNames.get(); }
    static const std::map<std::string, std::string>& singleValuePack() { return _singleValuePack.get(); }

    static void SendEvent(std::string_view message);
    static void SendEvent(AnalyticsEventType type, std::string_view key, std::string_view value);
    static void SendEvent(std::string_view name, std::string_view key, std::string_view value);
    static std::string RemoveSpaces(std::string_view text);

    void Awake() override;
    void Start() override;

private:
    Routine Boot();

    static inline SingleInstance<AnalyticsSender> _instance;
    static inline Static<std::array<std::string, 6>> _typeNames;
    static inline Static<int> _transId{0};
    static inline Static<std::map<std::string, std::string>> _singleValuePack;
};

} // namespace Korvane::Network

namespace Korvane {

// Reports its message when it wakes.
class AwakeAnalyticsEvent : public Component {
public:
    std::string _message;
    void Awake() override;
};

// Reports its message when a scene event calls Send.
class SendAnalyticsEvent : public Component {
public:
    std::string _message;
    void Send();
};

} // namespace Korvane
