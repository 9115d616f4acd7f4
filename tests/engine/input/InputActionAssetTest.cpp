/*
 * Loads input action assets from JSON text and checks what comes out: the maps, actions, bindings
 * and control schemes, and the error or warning for each kind of bad content. Most tests share one
 * sample asset whose counts and names they rely on, while the error tests use small texts of their
 * own. The later tests go beyond parsing: they enable the asset, feed device input through the
 * input system, run frames, and watch which controls are bound and which action callbacks arrive.
 * Binding masks and device lists are tested by how they narrow that set of controls.
 */
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "tests/support/ActionRecorder.h"
#include "tests/support/InputInjector.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ActionRecorder;
using testing::InputInjector;
using testing::TestWorld;

// Shared by several tests, so adding an entry changes the counts they expect. Some entries are
// irregular on purpose of the checks: a group list with a leading separator, actions without ids,
// a binding named "right" that is no composite part, and schemes that list their devices under
// "devices" in one case and "deviceRequirements" in the other.
constexpr const char* kAsset = R"json({
  "name": "Sample",
  "maps": [
    { "name": "Ship", "id": "map-1",
      "actions": [
        { "name": "Steer", "type": "Value", "id": "a-1", "expectedControlType": "Vector2",
          "processors": "", "interactions": "" },
        { "name": "Fire", "type": "Button", "id": "a-2", "expectedControlType": "Button" },
        { "name": "Peek", "type": "PassThrough", "initialStateCheck": true }
      ],
      "bindings": [
        { "name": "", "id": "b-1", "path": "<Gamepad>/leftStick", "interactions": "", "processors": "",
          "groups": ";Pad", "action": "Steer", "isComposite": false, "isPartOfComposite": false },
        { "name": "Arrows", "id": "b-2", "path": "2DVector", "action": "Steer", "isComposite": true },
        { "name": "up", "path": "<Keyboard>/upArrow", "groups": "KM", "action": "Steer", "isPartOfComposite": true },
        { "name": "down", "path": "<Keyboard>/downArrow", "groups": "KM", "action": "Steer",
          "isPartOfComposite": true },
        { "path": "<Keyboard>/f", "groups": "KM", "action": "Fire", "interactions": "Tap(duration=0.3)" },
        { "path": "<Mouse>/position", "groups": "KM;Touch", "action": "Peek" },
        { "name": "right", "path": "<Keyboard>/rightArrow", "action": "Steer", "isPartOfComposite": false }
      ] },
    { "name": "Menu", "actions": [ { "name": "Back", "type": "Button" } ],
      "bindings": [ { "path": "<Keyboard>/escape", "action": "Back" } ] }
  ],
  "controlSchemes": [
    { "name": "KM", "bindingGroup": "KM",
      "devices": [ { "devicePath": "<Keyboard>", "isOptional": false, "isOR": false },
                   { "devicePath": "<Mouse>", "isOptional": false, "isOR": false } ] },
    { "name": "Pad", "bindingGroup": "Pad",
      "deviceRequirements": [ { "devicePath": "<Gamepad>" },
                              { "devicePath": "<Touchscreen>", "isOR": true },
                              { "devicePath": "<Pen>", "isOptional": true } ] }
  ]
})json";

TEST(InputActionAssetTest, ReadsMapsActionsBindingsAndSchemes) {
    TestWorld world;
    auto asset = InputActionAsset::FromJson(kAsset);
    EXPECT_EQ(asset->name(), "Sample");
    ASSERT_EQ(asset->actionMaps().size(), 2u);
    InputActionMap& ship = *asset->actionMaps()[0];
    EXPECT_EQ(ship.name(), "Ship");
    EXPECT_EQ(ship.id(), "map-1");
    ASSERT_EQ(ship.actions().size(), 3u);

    InputAction& steer = ship["Steer"];
    EXPECT_EQ(steer.type(), InputActionType::Value);
    EXPECT_EQ(steer.id(), "a-1");
    EXPECT_EQ(steer.expectedControlType(), "Vector2");
    EXPECT_TRUE(steer.initialStateCheck()) << "value actions check by default";
    EXPECT_EQ(ship["Fire"].type(), InputActionType::Button);
    // Fire leaves the flag out and gets false, as a button does by default; Peek is true because
    // the asset says so.
    EXPECT_FALSE(ship["Fire"].initialStateCheck());
    EXPECT_EQ(ship["Peek"].type(), InputActionType::PassThrough);
    EXPECT_TRUE(ship["Peek"].initialStateCheck());
    EXPECT_EQ(&ship["steer"], &steer) << "names compare case-insensitively";
    EXPECT_EQ(ship.FindAction("a-2"), &ship["Fire"]) << "and ids find actions too";

    // Bindings keep the asset's order; the composite's parts follow it.
    auto bindings = ship.bindings();
    ASSERT_EQ(bindings.size(), 7u);
    EXPECT_EQ(bindings[0].path, "<Gamepad>/leftStick");
    // The asset writes ";Pad"; the empty entry before the separator is dropped.
    EXPECT_EQ(bindings[0].groupList(), std::vector<std::string>{"Pad"});
    EXPECT_TRUE(bindings[1].isComposite);
    EXPECT_EQ(bindings[1].name, "Arrows");
    EXPECT_EQ(bindings[2].name, "up");
    EXPECT_TRUE(bindings[3].isPartOfComposite);
    EXPECT_EQ(bindings[4].interactions, "Tap(duration=0.3)");
    EXPECT_EQ(bindings[5].action, "Peek");
    EXPECT_EQ(bindings[6].path, "<Keyboard>/rightArrow") << "not a part: a plain binding";
    // The stick, the composite itself, its up and down parts, and the separate right arrow.
    EXPECT_EQ(steer.bindings().size(), 5u);

    EXPECT_EQ(asset->FindAction("Menu/Back"), &(*asset->actionMaps()[1])["Back"]);
    // A bare name is looked up across the maps, while "Menu/Back" names the map first; both must
    // give the same object.
    EXPECT_EQ(asset->FindAction("Back"), asset->FindAction("Menu/Back"));
    // Three actions in Ship and one in Menu.
    EXPECT_EQ(asset->actions().size(), 4u);

    ASSERT_EQ(asset->controlSchemes().size(), 2u);
    const InputControlScheme* km = asset->FindControlScheme("KM");
    ASSERT_NE(km, nullptr);
    EXPECT_EQ(km->bindingGroup, "KM");
    ASSERT_EQ(km->deviceRequirements.size(), 2u);
    EXPECT_EQ(km->deviceRequirements[1].controlPath, "<Mouse>");
    // Schemes keep the asset's order, so Pad, listed second, is 1; an unknown name gives -1
    // instead of an error.
    EXPECT_EQ(asset->FindControlSchemeIndex("Pad"), 1);
    EXPECT_EQ(asset->FindControlSchemeIndex("Wheel"), -1);
    const InputControlScheme* pad = asset->FindControlScheme("Pad");
    ASSERT_EQ(pad->deviceRequirements.size(), 3u);
    // The flag sits on the later of the two alternatives: the touch screen carries it and is an
    // alternative to the gamepad before it.
    EXPECT_TRUE(pad->deviceRequirements[1].isOR);
    EXPECT_TRUE(pad->deviceRequirements[2].isOptional);
}

TEST(InputActionAssetTest, MalformedAssetsAreErrorsThatNameWhatIsWrong) {
    // Each message is a fragment of the full error text. Elements without a name are reported by
    // their index from 0, as in "map #0", and the others by name. Some cases are less plain: 1e400
    // is too large for a double and counts as invalid JSON, "Go" and "go" clash because action
    // names ignore case, and a composite part is refused when no composite comes before it.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{ \"maps\": [ ", "is not valid JSON"},
        {"{ \"maps\": [], \"scale\": 1e400 }", "is not valid JSON"},
        {"[1, 2]", "is not a JSON object"},
        {"{ \"name\": \"Broken\" }", "'Broken' has no \"maps\" list"},
        {"{ \"maps\": {} }", "\"maps\" must be a list"},
        {"{ \"maps\": [ { \"actions\": [] } ] }", "map #0 has no name"},
        {"{ \"maps\": [ { \"name\": 5 } ] }", "map #0: \"name\" must be a text"},
        {"{ \"maps\": [ { \"name\": \"P\" }, { \"name\": \"P\" } ] }", "two maps called 'P'"},
        {"{ \"maps\": [ { \"name\": \"P\", \"actions\": [ { \"type\": \"Button\" } ] } ] }",
         "map 'P': action #0 has no name"},
        {"{ \"maps\": [ { \"name\": \"P\", \"actions\": [ { \"name\": \"Go\", \"type\": \"Toggle\" } ] } ] }",
         "action 'Go' has an unknown type 'Toggle'"},
        {"{ \"maps\": [ { \"name\": \"P\", \"actions\": [ { \"name\": \"Go\" }, { \"name\": \"go\" } ] } ] }",
         "action 'go' appears twice"},
        {"{ \"maps\": [ { \"name\": \"P\", \"actions\": [ { \"name\": \"Go\", \"initialStateCheck\": \"yes\" "
         "} ] } ] }",
         "\"initialStateCheck\" must be true or false"},
        {"{ \"maps\": [ { \"name\": \"P\", \"actions\": [ { \"name\": \"Go\" } ],"
         "  \"bindings\": [ { \"name\": \"up\", \"path\": \"<Keyboard>/w\", \"action\": \"Go\","
         "                    \"isPartOfComposite\": true } ] } ] }",
         "binding #0 ('up') is a part of a composite but follows none"},
        {"{ \"maps\": [ { \"name\": \"P\", \"bindings\": 3 } ] }", "map 'P': \"bindings\" must be a list"},
        {"{ \"maps\": [], \"controlSchemes\": [ { \"bindingGroup\": \"KM\" } ] }",
         "control scheme #0 has no name"},
        {"{ \"maps\": [], \"controlSchemes\": [ { \"name\": \"KM\", \"devices\": [ {} ] } ] }",
         "control scheme 'KM': device #0 has no \"devicePath\""},
    };
    TestWorld world;
    for (auto& c : cases) {
        try {
            InputActionAsset::FromJson(c.json, "Test");
            // Reached only if nothing was thrown. It records a failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const InputAssetError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "expected \"" << c.message << "\" in: " << error.what();
        }
    }
}

TEST(InputActionAssetTest, MissingMapsAndActionsAreErrorsOnlyWhenAskedFor) {
    TestWorld world;
    auto asset = InputActionAsset::FromJson(kAsset);
    // Without the second argument a failed lookup returns null and throws nothing.
    EXPECT_EQ(asset->FindActionMap("Vehicle"), nullptr);
    EXPECT_EQ(asset->FindAction("Ship/Boost"), nullptr);
    // Wrapping each lookup in a function lets one loop run them all. The message tells how far the
    // search got: "Ship/Boost" finds the map and blames the action, "Vehicle/Boost" stops at the
    // map, and a bare "Boost" blames the whole asset. Indexing a map with [] throws without being
    // asked to.
    const struct {
        std::function<void()> lookup;
        const char* message;
    } cases[] = {
        {[&] { asset->FindActionMap("Vehicle", true); },
         "Cannot find action map 'Vehicle' in input action asset 'Sample'"},
        {[&] { asset->FindAction("Ship/Boost", true); }, "Cannot find action 'Boost' in action map 'Ship'"},
        {[&] { asset->FindAction("Vehicle/Boost", true); }, "Cannot find action map 'Vehicle'"},
        {[&] { asset->FindAction("Boost", true); },
         "Cannot find action 'Boost' in input action asset 'Sample'"},
        {[&] { (*asset->FindActionMap("Menu"))["Pause"]; },
         "Cannot find action 'Pause' in action map 'Menu'"},
    };
    for (auto& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const InputAssetError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(InputActionAssetTest, ABindingForAnActionTheMapLacksIsWarnedAboutAndLeftOut) {
    TestWorld world;
    // Of the four bindings only the last names an action the map has. The composite for 'Gone'
    // goes together with its "positive" part, and since that part does follow a composite in the
    // text, it does not raise the error for a part that follows none.
    auto asset = InputActionAsset::FromJson(R"({ "maps": [ { "name": "P",
        "actions": [ { "name": "Go", "type": "Button" } ],
        "bindings": [ { "path": "<Keyboard>/g", "action": "Went" },
                      { "path": "1DAxis", "action": "Gone", "isComposite": true },
                      { "name": "positive", "path": "<Keyboard>/h", "action": "Gone", "isPartOfComposite": true },
                      { "path": "<Keyboard>/k", "action": "Go" } ] } ] })");
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "names the action 'Went' that map 'P' lacks"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "names the action 'Gone'"));
    auto bindings = asset->FindActionMap("P")->bindings();
    // Exactly one is left, so neither the composite nor its part stayed behind.
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].path, "<Keyboard>/k");
}

TEST(InputActionAssetTest, AnUnreadableFileIsAnErrorNamingIt) {
    TestWorld world;
    // Nothing creates this file; the test needs the name to be absent from the temporary folder.
    auto missing = std::filesystem::temp_directory_path() / "korvane-no-such-asset.json";
    try {
        InputActionAsset::LoadFromFile(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const InputAssetError& error) {
        // The message has to contain the whole path, not just the file name.
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
    }
}

TEST(InputActionAssetTest, ControlSchemesTellWhichDevicesTheyNeed) {
    TestWorld world;
    auto asset = InputActionAsset::FromJson(kAsset);
    InputSystem& system = InputSystem::Current();
    InputDevice& keyboard = system.AddDevice("Keyboard");
    InputDevice& mouse = system.AddDevice("Mouse");
    InputDevice& pad = system.AddDevice("Gamepad");
    InputDevice& screen = system.AddDevice("Touchscreen");
    // Both references point into the asset, which therefore has to stay alive until the loop is
    // done.
    const InputControlScheme& km = *asset->FindControlScheme("KM");
    const InputControlScheme& padScheme = *asset->FindControlScheme("Pad");
    // KM needs both of its devices, so a keyboard alone fails, and so does a mouse with a gamepad.
    // Pad is met by a gamepad or a touch screen, and none of its cases supplies the optional pen.
    const struct {
        const InputControlScheme* scheme;
        std::vector<InputDevice*> devices;
        bool supported;
    } cases[] = {
        {&km, {&keyboard, &mouse}, true},
        {&km, {&keyboard}, false},
        {&km, {&mouse, &pad}, false},
        {&padScheme, {&pad}, true},
        {&padScheme, {&screen}, true}, // gamepad or touch screen; the pen is optional
        {&padScheme, {&keyboard, &mouse}, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.scheme->SupportsDevices(c.devices), c.supported)
            << c.scheme->name << " with " << c.devices.size() << " devices";
    }
}

TEST(InputActionAssetTest, ABindingMaskByGroupLeavesOnlyThatGroupsBindings) {
    TestWorld world;
    InputInjector input;
    auto asset = InputActionAsset::FromJson(kAsset);
    InputActionMap& ship = *asset->FindActionMap("Ship");
    asset->Enable();
    EXPECT_TRUE(asset->enabled());
    // The stick gives one control, the composite's two parts give two and the right arrow one. The
    // composite entry adds none of its own, which is why five bindings make four controls.
    EXPECT_EQ(ship["Steer"].controls().size(), 4u)
        << "the stick, two arrows of the composite, the right arrow";

    // A frame runs after each mask change before the controls are counted again.
    asset->SetBindingMask(InputBinding::MaskByGroup("KM"));
    world.Frames(1);
    // Only parts and bindings of the group stay; a binding without groups is masked out.
    EXPECT_EQ(ship["Steer"].controls().size(), 2u);
    // The key binding of Fire is in KM, and Peek's "KM;Touch" list needs only one matching group;
    // Back has no groups and loses its control.
    EXPECT_EQ(ship["Fire"].controls().size(), 1u);
    EXPECT_EQ(ship["Peek"].controls().size(), 1u);
    EXPECT_TRUE((*asset->FindActionMap("Menu"))["Back"].controls().empty());

    // The stick is pushed right while the up arrow is held. Reading exactly (0, 1) afterwards
    // shows that the masked stick adds nothing to the value.
    input.Move("<Gamepad>/leftStick", Vector2(1, 0));
    input.Press("<Keyboard>/upArrow");
    world.Frames(1);
    EXPECT_EQ(ship["Steer"].ReadValue<Vector2>(), Vector2(0, 1));

    // The asset's KM mask is still set. The stick passes the map's mask but not the asset's, the
    // up and down arrows the reverse, and the right arrow has no group, so nothing is left.
    ship.SetBindingMask(InputBinding::MaskByGroup("Pad")); // both masks must let a binding through
    world.Frames(1);
    EXPECT_TRUE(ship["Steer"].controls().empty());

    // An empty optional removes a mask; with both removed the original four controls return.
    ship.SetBindingMask(std::nullopt);
    asset->SetBindingMask(std::nullopt);
    world.Frames(1);
    EXPECT_EQ(ship["Steer"].controls().size(), 4u);
}

TEST(InputActionAssetTest, RestrictingDevicesBindsOnlyToThoseDevices) {
    TestWorld world;
    // This injector is created with false, and the test then adds its own two gamepads, so it
    // knows exactly which devices there are.
    InputInjector input(false);
    InputDevice& first = input.AddDevice("Gamepad");
    InputDevice& second = input.AddDevice("Gamepad");
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction& steer = *asset->FindAction("Steer");
    // The asset's path "<Gamepad>/leftStick" fits both pads, so only this list can keep the first
    // one out. It is set before the asset is enabled.
    asset->SetDevices(std::vector<InputDevice*>{&second});
    asset->Enable();
    ActionRecorder rec(steer);
    input.system().QueueValue(first.GetControl("leftStick"), Vector2(1, 0));
    world.Frames(1);
    // Input from the excluded pad must leave no trace, which also means the trace below comes from
    // the second pad alone.
    EXPECT_EQ(rec.Trace(), "");
    input.system().QueueValue(second.GetControl("leftStick"), Vector2(0, 1));
    world.Frames(1);
    EXPECT_EQ(rec.Trace(), "started performed");
}

TEST(InputActionAssetTest, TheAssetsTapDurationAndInitialStateCheckApply) {
    TestWorld world;
    InputInjector input;
    auto asset = InputActionAsset::FromJson(kAsset);
    InputAction& fire = *asset->FindAction("Fire");
    InputAction& peek = *asset->FindAction("Peek");
    // The pointer moves and its frame passes before the asset is enabled, so Peek can only report
    // this position through its check of the initial state.
    input.MouseMove(Vector2(4, 3));
    world.Frames(1);
    // The recorders are attached before Enable() so that they catch what enabling itself sets off.
    ActionRecorder fireRec(fire);
    ActionRecorder peekRec(peek);
    asset->Enable();
    input.Press("<Keyboard>/f");
    world.Frames(1);
    // Even counting a frame on either side, at 60 a second, the key is held for about 0.28 s,
    // still short of the limit.
    world.Seconds(0.25f); // within the asset's 0.3 s
    input.Release("<Keyboard>/f");
    world.Frames(1);
    EXPECT_EQ(fireRec.Trace(), "started performed");
    // The pointer does not move again after enabling, so exactly one call is expected.
    EXPECT_EQ(peekRec.ValueTrace(), "performed(4,3)") << "the pointer's position at enable";
}

} // namespace
} // namespace engine
