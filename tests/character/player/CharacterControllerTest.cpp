/*
 * Follows the player's skin from the stored preference through the inventory records to the worn
 * object, then checks the icon, the control locks and activation. Registry must run before Player,
 * and Player before the first frame, because the starting skin is chosen in that frame and the
 * handlers have to be listening by then. Events and set-up calls from different objects are
 * written through one shared pointer into the scene's list, so a single comparison proves their
 * order.
 */
#include "character/player/CharacterController.h"
#include "character/animation/CharacterAnimation.h"
#include "character/equipment/ApplyCharacterIcon.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/locomotion/ICharacterControllerChild.h"
#include "engine/platform/Prefs.h"
#include "health/RagdollController.h"
#include "tests/character/CharacterFixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// What happened during skin changes, in order.
std::vector<std::string>* trace = nullptr;
// Without a live scene the message is dropped, so handlers and recorders may still run while a
// scene is being torn down.
void Note(std::string what) {
    if (trace) trace->push_back(std::move(what));
}

// Notes when the controller sets it up. One recorder sits before the body animation and one after
// it, so their order in the list shows the order of the set-up calls.
class ChildRecorder : public Component, public ICharacterControllerChild {
public:
    explicit ChildRecorder(std::string label) : label(std::move(label)) {}
    std::string label;
    CharacterController* controller = nullptr;
    void SetupCharacterControllerChild(CharacterController& c) override {
        controller = &c;
        Note("setup " + label);
    }
};

// A skin: Skin and its references on the root, the hips, and a body object carrying the
// (disabled) body animation between other components.
void BuildSkin(GameObject& root) {
    auto& skin = root.AddComponent<Skin>();
    // The hips are referenced from the skin as well as parented to it, so the skin can still reach
    // them after they are moved elsewhere.
    skin._hips = Ref<GameObject>(&GameObject::Create("Hips", &root.transform()));
    GameObject& body = GameObject::Create("Body", &root.transform());
    body.AddComponent<ChildRecorder>("first");
    auto& animation = body.AddComponent<CharacterAnimation>();
    // Starts disabled so that a test can tell that the controller's set-up switches it on.
    animation.SetEnabled(false);
    // A component that takes no part in the set-up; the calls must pass over it and still reach
    // the second recorder.
    body.AddComponent<BoxCollider>().SetTrigger(true);
    body.AddComponent<ChildRecorder>("second");
    auto& holder = root.AddComponent<CharacterReferencesHolder>();
    holder.CharacterAnimation = Ref<CharacterAnimation>(&animation);
}

// Each call registers under the same name, and the tests count on getting the same skin back:
// ChangeSkin(&SkinA()) has to recognise the one already worn.
const Template& SkinA() {
    return Template::Register("CharacterControllerTest.SkinA", BuildSkin);
}
// Built exactly like skin A, so the two differ in template name and record only, and the expected
// events differ just in the name.
const Template& SkinB() {
    return Template::Register("CharacterControllerTest.SkinB", BuildSkin);
}
// Has a collider but no Skin, for the case of a template that exists and cannot be worn.
const Template& Crate() {
    return Template::Register("CharacterControllerTest.Crate",
                              [](GameObject& root) { root.AddComponent<BoxCollider>(); });
}
// Has a Skin but neither hips nor a CharacterReferencesHolder, so it can be worn while the steps
// that need the holder cannot run.
const Template& Headless() {
    return Template::Register("CharacterControllerTest.Headless",
                              [](GameObject& root) { root.AddComponent<Skin>(); });
}

// Serves both as a base of the fixture and as a local object inside a loop. Only one may live at a
// time, because each new scene takes over the shared trace pointer.
class SkinScene : public CharacterScene {
public:
    std::vector<std::string> events;

    SkinScene() { trace = &events; }
    // The event list is destroyed before the base class takes the world down. Clearing the pointer
    // here keeps late notes from being written into a dead list.
    ~SkinScene() { trace = nullptr; }

    // Records: "default" (skin A, available by default), "red" (skin B, locked until
    // unlocked), "crate" (a skin record whose template is no skin), "odd" (skin B's template
    // under a weapon record).
    void Registry() {
        auto db = std::make_unique<InventoryDB>();
        // Takes over the record and moves it into the database, but keeps only a pointer to the
        // template, which must therefore outlive the database.
        auto add = [&](std::unique_ptr<AbstractItemData> record, const char* id, const Template& t,
                       bool free) {
            record->ItemId = id;
            record->ItemTemplate = &t;
            record->IsDefaultAvailable = free;
            db->Items.push_back(std::move(record));
        };
        auto skin = [](const char* icon) {
            auto record = std::make_unique<SkinData>();
            record->SkinIco = icon;
            return record;
        };
        add(skin("face-a"), "default", SkinA(), true);
        add(skin("face-b"), "red", SkinB(), false);
        add(skin("none"), "crate", Crate(), true);
        add(skin("none"), "headless", Headless(), true);
        // The database is handed over to Resources here, so from now on it is reached through the
        // returned reference.
        auto& asset = static_cast<InventoryDB&>(Resources::Add(std::move(db), "Skins"));
        GameObject& object = world.Create("Registry");
        // Kept inactive until the collection is filled in, so that the controller finds its
        // records when activation starts it.
        object.SetActive(false);
        object.AddComponent<InventoryController>()._collections.emplace_back(&asset);
        object.SetActive(true);
    }

    // Call Registry first. The handlers are added before any frame runs, so the change to the
    // starting skin is recorded too.
    CharacterController& Player() {
        Ground();
        MainCamera();
        auto& c = Character<CharacterController>(Vector3(0, 1, 0), true);
        GameObject& holder = world.Create("SkinHolder", &c.transform());
        c._skinHolder = Ref<Transform>(&holder.transform());
        c.OnBeforeSkinChange.Add([] { Note("before"); });
        c.OnSkinInited.Add([&c](CharacterReferencesHolder& h) {
            // The suffix proves that SkinT is already set when OnSkinInited is raised, so handlers
            // may use it.
            Note("inited " + h.gameObject().name() + (c.SkinT ? " (skin root set)" : ""));
        });
        c.OnSkinChanged.Add([](CharacterReferencesHolder& h) { Note("changed " + h.gameObject().name()); });
        return c;
    }

    // The lookup is static and needs the InventoryController made by Registry.
    static AbstractItemData* Record(const char* id) { return InventoryController::GetItemDataS(id); }
};

class SkinTest : public ::testing::Test, public SkinScene {};

// ---------------------------------------------------------------------------------
// The skin at start

TEST(SkinStart, TheStartWearsTheStoredSkinWhenItIsAvailableAndDefaultOtherwise) {
    // "gone" matches no record at all, while "red" exists but is locked unless the case unlocks
    // it; both fall back to the default.
    const struct {
        const char* stored; // nullptr: nothing stored
        bool unlocked;
        const char* worn;
    } cases[] = {
        {nullptr, false, "default"},
        {"red", false, "default"},
        {"red", true, "red"},
        {"gone", false, "default"},
    };
    for (const auto& k : cases) {
        SkinScene scene;
        scene.Registry();
        if (k.stored) Prefs::SetString("equipedSkin", k.stored);
        // Needs the record, so it follows Registry, and it must come before the first frame, in
        // which the choice is made.
        if (k.unlocked) SkinScene::Record("red")->SetIsAvailable(true);
        CharacterController& c = scene.Player();
        scene.world.Frames(1);
        ASSERT_NE(c.currentSkin(), nullptr) << (k.stored ? k.stored : "nothing");
        EXPECT_EQ(c.currentSkin()->Data, SkinScene::Record(k.worn));
        // The change writes the worn skin back, so an unusable stored one is replaced.
        EXPECT_EQ(Prefs::GetString("equipedSkin"), k.worn);
    }
}

TEST_F(SkinTest, ADefaultThatIsNoSkinLeavesTheCharacterWithoutOne) {
    auto db = std::make_unique<InventoryDB>();
    auto record = std::make_unique<SkinData>();
    record->ItemId = "default";
    record->ItemTemplate = &Crate();
    record->IsDefaultAvailable = true;
    db->Items.push_back(std::move(record));
    auto& asset = static_cast<InventoryDB&>(Resources::Add(std::move(db), "Broken"));
    GameObject& registry = world.Create("Registry");
    registry.SetActive(false);
    registry.AddComponent<InventoryController>()._collections.emplace_back(&asset);
    registry.SetActive(true);
    CharacterController& c = Player();
    world.Frames(1);
    EXPECT_EQ(c.currentSkin(), nullptr);
    // The message is the one for a null template, not the one that names the crate: the unfit
    // default was dropped before ChangeSkin was called.
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "ChangeSkin was given no template"));
    // Not even "before" is raised, so listeners never hear of a change that does not take place.
    EXPECT_TRUE(events.empty());
}

// ---------------------------------------------------------------------------------
// The change

TEST_F(SkinTest, ASkinChangeRaisesItsEventsInOrderAndSetsUpTheSkinsChildrenInComponentOrder) {
    Registry();
    CharacterController& c = Player();
    world.Frames(1);
    ASSERT_NE(c.currentSkin(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "before", "inited CharacterControllerTest.SkinA (skin root set)", "setup first",
                          "setup second", "changed CharacterControllerTest.SkinA"}));
    CharacterAnimation* animation = c.characterAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->enabled()) << "its own set-up enables the body animation";
    EXPECT_EQ(animation->characterController(), &c);
    // SkinT is the transform of the Body object that carries the animation, not that of the root
    // that carries Skin.
    EXPECT_EQ(c.SkinT.get(), &animation->transform());
    EXPECT_EQ(c.currentSkin()->transform().parent(), c._skinHolder.get());

    // The next skin: the old one's record is deselected and its objects go, hips included
    // (the ragdoll may have taken them out of the skin).
    Skin* old = c.currentSkin();
    // A Ref tests false once its object is destroyed, so it can be checked safely after the
    // change, which a plain pointer could not.
    Ref<GameObject> oldHips = old->_hips;
    // Once detached, the hips no longer go down with the skin's root; they vanish only if the
    // change removes them through the reference.
    oldHips->transform().SetParent(nullptr);
    // Selected before the handler is added, so that "selected" does not enter the list.
    Record("default")->Select();
    Record("default")->OnChangeSelection.Add([](bool on) { Note(on ? "selected" : "deselected"); });
    events.clear();
    // "red" is still locked here. ChangeSkin wears and stores it all the same: availability is
    // weighed in the choice at start, not in the change.
    c.ChangeSkin(&SkinB());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "deselected", "before", "inited CharacterControllerTest.SkinB (skin root set)",
                          "setup first", "setup second", "changed CharacterControllerTest.SkinB"}));
    EXPECT_EQ(c.currentSkin()->Data, Record("red"));
    EXPECT_EQ(Prefs::GetString("equipedSkin"), "red");
    // The old objects are checked after a frame, which gives their destruction time to finish.
    world.Frames(1);
    EXPECT_FALSE(oldHips);
    EXPECT_EQ(c._skinHolder->childCount(), 1);
}

TEST_F(SkinTest, TheSkinAlreadyWornIsKeptWithoutAnEvent) {
    Registry();
    CharacterController& c = Player();
    world.Frames(1);
    Skin* worn = c.currentSkin();
    events.clear();
    c.ChangeSkin(&SkinA());
    EXPECT_TRUE(events.empty());
    // The same pointer, still alive, shows that the skin was kept and not built a second time.
    EXPECT_EQ(c.currentSkin(), worn);
    EXPECT_FALSE(worn->IsDestroyed());
}

TEST_F(SkinTest, AMissingTemplateOrOneThatIsNoSkinIsLoggedAndChangesNothing) {
    Registry();
    CharacterController& c = Player();
    world.Frames(1);
    Skin* worn = c.currentSkin();
    events.clear();
    c.ChangeSkin(nullptr);
    c.ChangeSkin(&Crate());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c.currentSkin(), worn);
    // One error for each call. The count covers the whole test, so it also shows that the start
    // logged none.
    EXPECT_EQ(world.log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "ChangeSkin was given no template"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'CharacterControllerTest.Crate', which is no skin"));
}

TEST_F(SkinTest, ASkinWithoutReferencesIsWornButNothingFollowsIt) {
    Registry();
    CharacterController& c = Player();
    world.Frames(1);
    events.clear();
    c.ChangeSkin(&Headless());
    EXPECT_NE(c.currentSkin(), nullptr);
    // The two later events pass the holder to their handlers, so without one they cannot be
    // raised.
    EXPECT_EQ(events, (std::vector<std::string>{"before"}));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "has no CharacterReferencesHolder"));
}

// ---------------------------------------------------------------------------------
// The icon

TEST_F(SkinTest, TheIconFollowsTheSkinAndASkinWithoutASkinRecordLeavesIt) {
    Registry();
    CharacterController& c = Player();
    GameObject& widget = world.Create("Icon");
    widget.SetActive(false);
    auto& image = widget.AddComponent<Image>();
    auto& icon = widget.AddComponent<ApplyCharacterIcon>();
    icon._targetImage = Ref<Image>(&image);
    icon._characterController = Ref<CharacterController>(&c);
    // Both sprites use the same white texture but are separate objects, so comparing pointers
    // still tells them apart.
    auto faceA = Sprite::Create(Texture::white());
    auto faceB = Sprite::Create(Texture::white());
    // The keys are the SkinIco values of the records, which is how a worn skin leads to its
    // sprite.
    icon.Icons = {{"face-a", faceA}, {"face-b", faceB}};
    // Activated with all fields set and before the first frame, so that it also receives the
    // starting skin.
    widget.SetActive(true);

    world.Frames(1);
    EXPECT_EQ(image.sprite(), faceA);
    c.ChangeSkin(&SkinB());
    EXPECT_EQ(image.sprite(), faceB);

    // A skin described by a record of another kind: logged, the icon stays.
    auto* holder = c.currentSkin()->GetComponent<CharacterReferencesHolder>();
    WeaponData weapon;
    weapon.ItemId = "odd";
    c.currentSkin()->Data = &weapon;
    // Called by hand because replacing Data raises no event.
    icon.ApplySkinIcon(*holder);
    EXPECT_EQ(image.sprite(), faceB);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "has no skin record"));
}

// ---------------------------------------------------------------------------------
// Control locks and activation

TEST_F(SkinTest, TheRagdollHoldsOneLockHoweverOftenItActivates) {
    Registry();
    GameObject& rig = world.Create("Rig");
    auto& c = [&]() -> CharacterController& {
        CharacterController& p = Player();
        // Moved under the rig before the first frame, so that the controller finds the ragdoll
        // beside it when it starts.
        p.transform().SetParent(&rig.transform());
        return p;
    }();
    // The ragdoll sits beside the character under the same parent.
    auto& ragdoll = world.Create("Ragdoll", &rig.transform()).AddComponent<RagdollController>();
    world.Frames(2);
    ASSERT_EQ(c.ragdollController(), &ragdoll);
    ASSERT_TRUE(c.IsControllable());

    ASSERT_TRUE(ragdoll.StartRagdoll());
    EXPECT_EQ(c.controlLocks(), 1);
    EXPECT_FALSE(c.IsControllable());
    // A restart during a staged stop activates again without a deactivation in between.
    ragdoll.OnActivate().Invoke();
    EXPECT_EQ(c.controlLocks(), 1);
    ragdoll.StopRagdoll();
    EXPECT_EQ(c.controlLocks(), 0);
    // A second deactivation with no lock held must leave the count at 0 and not take it to -1.
    ragdoll.OnDeactivate().Invoke();
    EXPECT_EQ(c.controlLocks(), 0) << "and it never gives back more than it took";

    // Other holders count.
    c.LockControl();
    c.LockControl();
    c.UnlockControl();
    EXPECT_FALSE(c.IsControllable());
    c.UnlockControl();
    EXPECT_TRUE(c.IsControllable());
}

TEST_F(SkinTest, ActivateAndDeactivateSwitchTheObjectAndRaiseTheirEvents) {
    Registry();
    CharacterController& c = Player();
    world.Frames(1);
    std::vector<std::string> seen;
    c.OnActivate().Add([&] { seen.push_back("on"); });
    c.OnDeactivate().Add([&] { seen.push_back("off"); });
    c.Deactivate();
    EXPECT_FALSE(c.gameObject().activeSelf());
    c.Activate();
    EXPECT_TRUE(c.gameObject().activeSelf());
    EXPECT_EQ(seen, (std::vector<std::string>{"off", "on"}));
    IActivatableDeactivatable& signal = c;
    // The call through the interface must raise the same event as the direct call.
    signal.Deactivate();
    EXPECT_EQ(seen.back(), "off");
}

} // namespace
