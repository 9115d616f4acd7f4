#pragma once

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Korvane {

// The input-action map "Player" that every player command comes through, read from the
// action asset input/GameControls.json of the resources folder. Each instance parses the
// asset anew and owns its own actions; all instances read the same devices.
class GameControls {
public:
    static constexpr const char* kAssetFile = "input/GameControls.json";

    // Throws engine::InputAssetError naming what is wrong when the asset cannot be read,
    // is malformed, or lacks the map "Player" or one of its actions.
    GameControls();
    explicit GameControls(const std::filesystem::path& assetFile);
    ~GameControls();
    GameControls(const GameControls&) = delete;
    GameControls& operator=(const GameControls&) = delete;

    // The parsed asset; throws std::logic_error after Dispose.
    engine::InputActionAsset& asset() const;
    // Enables (disables) every action of the asset.
    void Enable();
    void Disable();
    bool enabled() const;
    // Destroys the parsed asset; the actions are gone with it.
    void Dispose();
    bool disposed() const { return !_asset; }

    // Forwarded to the asset.
    const std::optional<engine::InputBinding>& bindingMask() const { return asset().bindingMask(); }
    void SetBindingMask(std::optional<engine::InputBinding> mask) { asset().SetBindingMask(std::move(mask)); }
    const std::optional<std::vector<int>>& devices() const { return asset().devices(); }
    void SetDevices(std::optional<std::vector<engine::InputDevice*>> devices) {
        asset().SetDevices(std::move(devices));
    }
    const std::vector<engine::InputControlScheme>& controlSchemes() const { return asset().controlSchemes(); }
    // The schemes "KM" (keyboard and mouse) and "Touch" (touch screen).
    const engine::InputControlScheme& KMScheme() const;
    const engine::InputControlScheme& TouchScheme() const;
    // Every action of the asset, in order.
    std::vector<engine::InputAction*> actions() const { return asset().actions(); }
    engine::InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const {
        return asset().FindAction(nameOrId, throwIfNotFound);
    }

    // The actions of the map "Player".
    class PlayerActions {
    public:
        engine::InputAction& Move() const;
        engine::InputAction& Jump() const;
        engine::InputAction& Fly() const;
        engine::InputAction& Hit() const;
        engine::InputAction& AltHit() const;
        engine::InputAction& Position() const;
        engine::InputAction& Click() const;
        engine::InputAction& SecondaryClick() const;
        engine::InputAction& Scroll() const;
        engine::InputAction& Mouse() const;
        engine::InputAction& ViewToggle() const;
        engine::InputAction& Build() const;
        engine::InputAction& Destroy() const;
        engine::InputAction& Ultimate() const;
        engine::InputAction& Ragdoll() const;
        engine::InputAction& BuildRotation() const;
        engine::InputAction& BuildRotationVertical() const;
        engine::InputAction& GridToggle() const;
        engine::InputAction& ExitMode() const;

        engine::InputActionMap& Get() const;
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }

    private:
        friend class GameControls;
        explicit PlayerActions(const GameControls& wrapper) : _wrapper(&wrapper) {}
        const GameControls* _wrapper;
    };
    PlayerActions Player() const { return PlayerActions(*this); }

private:
    enum Slot {
        kMove,
        kJump,
        kFly,
        kHit,
        kAltHit,
        kPosition,
        kClick,
        kSecondaryClick,
        kScroll,
        kMouse,
        kViewToggle,
        kBuild,
        kDestroy,
        kUltimate,
        kRagdoll,
        kBuildRotation,
        kBuildRotationVertical,
        kGridToggle,
        kExitMode,
        kActionCount
    };
    static const char* const kActionNames[kActionCount];

    engine::InputAction& Action(Slot slot) const;
    const engine::InputControlScheme& Scheme(const char* name, int& index) const;

    std::unique_ptr<engine::InputActionAsset> _asset;
    engine::InputActionMap* _player = nullptr;
    engine::InputAction* _actions[kActionCount] = {};
    mutable int _kmSchemeIndex = -1;
    mutable int _touchSchemeIndex = -1;
};

} // namespace Korvane
