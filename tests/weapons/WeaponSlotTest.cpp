// The weapon driver and the player's weapon slot: what is made from the stored choice, how
// the akimbo pair is set up, and how presses, holds and releases reach the weapons.
#include "character/equipment/TransformMirror.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/platform/Prefs.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/HitscanWeapon.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// All three share one template, so tests tell the weapons apart by item id. The third is
// registered but not available.
const std::vector<SlotWorld::Record> kRecords = {{"grabHand", "Slot.Recording", true, false},
                                                 {"rifle", "Slot.Recording", true, false},
                                                 {"locked", "Slot.Recording", false, false}};

// The unusable choices differ in kind: "locked" is not available, "gone" is not registered, and
// "crate" is registered and available but is no weapon. Of these, the crate alone is logged.
TEST(WeaponSlot, TheStoredChoiceIsMadeAtStartAndAnythingUnusableFallsBackToTheGrabHand) {
    const struct {
        const char* stored; // nullptr: nothing stored
        const char* made;
        bool warns;
    } cases[] = {{nullptr, "grabHand", false},
                 {"rifle", "rifle", false},
                 {"locked", "grabHand", false},
                 {"gone", "grabHand", false},
                 {"crate", "grabHand", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        SlotWorld w(kRecords);
        // Stored before the slot exists, so the slot finds it when it starts.
        if (c.stored) Prefs::SetString(CharacterWeaponController::_equipedWeapon, c.stored);
        w.AddSlot();
        std::vector<std::string> created;
        // Added before the skin arrives, because taking it over is what lets the slot make its
        // weapon.
        w.slot->OnWeaponCreated.Add([&](WeaponData& data) { created.push_back(data.ItemId); });
        w.world.Frames(3);
        EXPECT_EQ(w.slot->Weapon.get(), nullptr) << "no skin yet: the slot waits";
        w.TakeOverSkin();
        w.world.Frames(1);
        ASSERT_NE(w.slot->Weapon.get(), nullptr);
        EXPECT_EQ(w.slot->Weapon->Data->ItemId, c.made);
        // The fallback is written back, so an unusable choice does not stay stored.
        EXPECT_EQ(w.Stored(), c.made);
        // Exactly one entry, so the event is not raised for the rejected choice before the
        // fallback.
        EXPECT_EQ(created, std::vector<std::string>{c.made});
        EXPECT_EQ(w.world.log().Contains("is not a weapon"), c.warns);
    }
}

// Follows one change from grabHand to rifle. The clear event comes while the old weapon still
// exists, the selected event after it has been deselected, and the old object is gone once the
// frame ends.
TEST(WeaponSlot, EveryChangeClearsTheOldWeaponStoresTheNewOneAndRaisesTheEvents) {
    SlotWorld w(kRecords);
    w.AddSlot();
    w.TakeOverSkin();
    w.world.Frames(1);
    // Taken as a Ref because it turns empty when the weapon is destroyed, which is how the test
    // sees the old one go.
    Ref<AbstractWeapon> first = w.slot->Weapon;
    ASSERT_TRUE(first);
    int clears = 0;
    std::vector<AbstractWeapon*> selected;
    w.slot->OnWeaponClear.Add([&] {
        ++clears;
        EXPECT_TRUE(first) << "raised before the old weapon goes";
    });
    // A plain pointer, good just until the frame ends, so the selected handler copies the flag out
    // of it.
    auto* old = w.right();
    bool oldDeselected = false;
    w.slot->OnWeaponSelected.Add([&](AbstractWeapon* a, AbstractWeapon*) {
        selected.push_back(a);
        oldDeselected = old->deselected; // it goes at the end of the frame
    });
    w.slot->CreateAndChangeWeapon(w.Data("rifle"), true);
    w.world.Frames(1);
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(oldDeselected);
    EXPECT_FALSE(first) << "destroyed";
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], w.slot->Weapon.get());
    EXPECT_EQ(w.Stored(), "rifle");
    EXPECT_EQ(w.slot->Weapon->transform().parent(), w.aim->WeaponHolderRight.get());
    EXPECT_EQ(w.right()->setups, 1);
    EXPECT_EQ(w.aim->RightIkAim.get(), nullptr);
}

// The akimbo pair: a gun whose first fire sound is a sound entry and whose left copy has a
// mirror that flips a child's local x.
void AkimboGun(GameObject& root) {
    auto& gun = root.AddComponent<HitscanWeapon>();
    gun.AimTransform = Ref<Transform>(&GameObject::Create("Muzzle", &root.transform()).transform());
    // Both players get the same two entries, so the muting can be checked for the start and the
    // end of fire.
    for (auto* slot : {&gun.OnHitStartPlayer, &gun.OnHitEndPlayer}) {
        auto& player = GameObject::Create("Sounds", &root.transform()).AddComponent<FeedbackPlayer>();
        // The pause stands at index 0, before the sound, so switching off the first entry instead
        // of the first sound would be noticed.
        player.Add<FeedbackPause>();
        player.Add<FeedbackSound>();
        *slot = Ref<FeedbackPlayer>(&player);
    }
    Transform& side = GameObject::Create("Side", &root.transform()).transform();
    side.SetLocalPosition(Vector3(0.1f, 0, 0));
    auto& mirror = root.AddComponent<TransformMirror>();
    mirror._posTargetsT.emplace_back(&side);
    // Multiplies the child's local position, taking x from 0.1 to -0.1. Both copies carry the
    // mirror, and the test expects it to act on the left one alone.
    mirror._posMult = Vector3(-1, 1, 1);
}

// Changes from a single weapon to a pair and back, so the left copy and the hidden left arm are
// checked both coming and going.
TEST(WeaponSlot, AnAkimboPairIsTwoCopiesWithTheLeftMirroredAndMutedAndTheLeftArmHidden) {
    Template::Register("Slot.Akimbo", AkimboGun);
    SlotWorld w({{"grabHand", "Slot.Recording", true, false}, {"twins", "Slot.Akimbo", true, true}});
    w.AddSlot();
    w.TakeOverSkin();
    w.world.Frames(1);
    EXPECT_TRUE(w.renderers->IsRendererActive(CharRendererElements::ArmL));
    w.slot->CreateAndChangeWeapon(w.Data("twins"), true);
    w.world.Frames(1);
    auto* right = dynamic_cast<HitscanWeapon*>(w.slot->Weapon.get());
    auto* left = dynamic_cast<HitscanWeapon*>(w.slot->Weapon2.get());
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->transform().parent(), w.aim->WeaponHolderLeft.get());
    EXPECT_EQ(left->Data, right->Data);
    // True when the sound and the pause at index 0 are both active, as on the right copy, where
    // nothing may be switched off.
    auto firstSoundActive = [](HitscanWeapon& gun, bool start) {
        FeedbackPlayer& player = *(start ? gun.OnHitStartPlayer : gun.OnHitEndPlayer);
        return player.GetEntries<FeedbackSound>().front()->active && player.entry(0)->active;
    };
    EXPECT_TRUE(firstSoundActive(*right, true));
    EXPECT_TRUE(firstSoundActive(*right, false));
    EXPECT_FALSE(left->OnHitStartPlayer->GetEntries<FeedbackSound>().front()->active);
    EXPECT_FALSE(left->OnHitEndPlayer->GetEntries<FeedbackSound>().front()->active);
    EXPECT_TRUE(left->OnHitStartPlayer->entry(0)->active) << "only the sound entry is switched off";
    auto sideX = [](HitscanWeapon& gun) { return gun.transform().Find("Side")->localPosition().x; };
    EXPECT_FLOAT_EQ(sideX(*right), 0.1f);
    EXPECT_FLOAT_EQ(sideX(*left), -0.1f);
    EXPECT_FALSE(w.renderers->IsRendererActive(CharRendererElements::ArmL));

    // Held as a Ref to see that the left copy is destroyed along with the right when a single
    // weapon takes over.
    Ref<AbstractWeapon> oldLeft(left);
    w.slot->CreateAndChangeWeapon(w.Data("grabHand"), true);
    w.world.Frames(1);
    EXPECT_FALSE(oldLeft) << "both copies go";
    EXPECT_TRUE(w.renderers->IsRendererActive(CharRendererElements::ArmL));
    EXPECT_EQ(w.Stored(), "grabHand");
}

// Starts each test with a recording weapon in the hand and the slot listening. If the weapon was
// not made, the assertion in SetUp fails and the test body is not run.
class Firing : public ::testing::Test {
protected:
    void SetUp() override {
        w.AddSlot();
        w.TakeOverSkin();
        w.world.Frames(1);
        ASSERT_NE(w.right(), nullptr);
    }
    SlotWorld w{kRecords};
};

// The press is remembered while the arms come up, even after the key is let go, and the second
// press in that time adds no second shot. Once the arms are up, the shot waits for a physics step
// and then gives its start and end.
TEST_F(Firing, APressBeforeTheArmsAreUpFiresOnceAfterTheNextPhysicsStepAndASecondPressIsIgnored) {
    w.aim->IsAimFull = false;
    w.Press();
    w.world.Frames(1);
    w.Release();
    w.world.Frames(3);
    w.Press();
    w.world.Frames(1);
    w.Release();
    w.world.Frames(2);
    EXPECT_EQ(w.right()->Count("start"), 0) << "waiting for the arms";
    w.aim->IsAimFull = true;
    w.world.Frames(1);
    EXPECT_EQ(w.right()->Count("start"), 0) << "seen after the frame, fired after a physics step";
    w.world.FixedSteps(2);
    EXPECT_EQ(w.right()->Count("start"), 1);
    EXPECT_EQ(w.right()->calls.back(), "end") << "a tap long released";
}

// The first step gives the start with its hold at once, then a hold after the step. Two more steps
// add two holds, making four, and the release gives a single end with no hold after it.
TEST_F(Firing, HeldFireGivesOneStartAHoldAtOnceAndOneAfterEachPhysicsStepAndOneEnd) {
    w.aim->IsAimFull = true;
    // One frame per physics step: the press comes in before the frame's step.
    w.Press();
    w.world.FixedSteps(1);
    EXPECT_EQ(w.right()->calls, (std::vector<std::string>{"start", "hold", "hold"}));
    w.world.FixedSteps(2);
    w.Release();
    w.world.FixedSteps(2);
    EXPECT_EQ(w.right()->calls, (std::vector<std::string>{"start", "hold", "hold", "hold", "hold", "end"}));
}

// Three lives with three calls each ask for the weapon to be enabled over and over; a listener
// added by each would turn one press into several starts. Disabling twice has to leave the slot
// not listening, with no call to match each enabling.
TEST_F(Firing, ADeadPlayersPressesAreIgnoredUntilTheResetAndRepeatedEnablingFiresOncePerPress) {
    w.aim->IsAimFull = true;
    w.health->Kill();
    w.world.Frames(1);
    w.Press();
    w.world.Frames(1);
    w.Release();
    w.world.Frames(1);
    EXPECT_EQ(w.right()->Count("start"), 0);
    // Respawned: the reset enables it, and so does the character coming back.
    for (int life = 0; life < 3; ++life) {
        w.health->ResetHP();
        w.slot->Activate();
        w.slot->EnableWeapon();
    }
    w.Press();
    w.world.Frames(1);
    w.Release();
    w.world.Frames(1);
    EXPECT_EQ(w.right()->Count("start"), 1);
    w.slot->DisableWeapon();
    w.slot->DisableWeapon();
    EXPECT_FALSE(w.slot->isListening());
}

// The toggle is raised once for on and once for off, and each gives an interrupt, hence 2. The
// trigger stays held throughout, so the next step must still bring a hold and the release an end.
TEST_F(Firing, AimingOnOrOffInterruptsTheRightWeaponAndTheHoldGoesOn) {
    w.aim->IsAimFull = true;
    w.Press();
    w.world.Frames(1);
    WeaponAnimationSystem::OnAimToggled->Invoke(true);
    WeaponAnimationSystem::OnAimToggled->Invoke(false);
    EXPECT_EQ(w.right()->Count("interrupt"), 2);
    const int holds = w.right()->Count("hold");
    w.world.FixedSteps(1);
    EXPECT_EQ(w.right()->Count("hold"), holds + 1);
    w.Release();
    w.world.FixedSteps(1);
    EXPECT_EQ(w.right()->Count("end"), 1);
}

// The press is left waiting for the arms and the weapon is destroyed in the meantime. The object
// goes at the end of the frame, so the shot comes due in the physics step with nothing in the
// hand.
TEST_F(Firing, AShotThatFindsNoWeaponInTheHandsIsDroppedWithALogLine) {
    w.aim->IsAimFull = false;
    w.Press();
    w.world.Frames(1);
    Object::Destroy(w.slot->Weapon->gameObject());
    w.aim->IsAimFull = true;
    w.world.Frames(1);
    w.world.FixedSteps(1);
    EXPECT_TRUE(w.world.log().Contains("found no weapon"));
}

} // namespace
