/*
 * Drives the leg slot of a complete player through equipping, swapping, restoring at start and
 * changing skin. LegsRig registers templates, puts them in an item registry and creates the
 * character; SetImplant then builds copies from those templates onto the skin's bones. The copies
 * note their set-up and removal in a trace, while the character's speed tells which implant
 * supplies the numbers. Tests that equip by hand run one frame first, so that the slot's own
 * restore at start is already over. What they compare afterwards is the character's flags, the leg
 * renderers, the foot grounding and the stored identifier.
 */
#include "character/equipment/LegsController.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/DefaultLeg.h"
#include "character/equipment/FullMechanicLegs.h"
#include "character/equipment/JetLegs.h"
#include "character/equipment/SimpleLegs.h"
#include "character/equipment/Skin.h"
#include "character/equipment/TransformMirror.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/player/CharacterController.h"
#include "engine/audio/AudioSource.h"
#include "engine/ik/FootGrounding.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/character/CharacterFixture.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// Simple legs that count the frames they were run.
class CountingLegs : public SimpleLegs {
public:
    // The override counts instead of doing the leg work, so the number equals the frames in which
    // the slot ran this copy.
    int runs = 0;
    void Run(CharacterThirdPerson&) override { ++runs; }
};

// A skin with the bones the legs attach to, the five renderer slots and a foot-grounding
// object of its own.
void BuildSkin(GameObject& root) {
    auto& skin = root.AddComponent<Skin>();
    GameObject& animated = GameObject::Create("Root", &root.transform());
    GameObject& hips = GameObject::Create("Hips", &animated.transform());
    hips.transform().SetLocalPosition(Vector3(0, 0.1f, 0));
    auto& hipsBody = hips.AddComponent<Rigidbody>();
    // Kinematic, so gravity and forces do not pull the hips away from the skin they belong to.
    hipsBody.SetKinematic(true);
    skin._hips = Ref<GameObject>(&hips);
    GameObject& spine = GameObject::Create("Spine", &hips.transform());
    GameObject& rightLeg = GameObject::Create("RightLeg", &hips.transform());
    rightLeg.transform().SetLocalPosition(Vector3(0.1f, -0.1f, 0));
    GameObject& leftLeg = GameObject::Create("LeftLeg", &hips.transform());
    leftLeg.transform().SetLocalPosition(Vector3(-0.1f, -0.1f, 0));
    // On an object of its own because the legs switch the whole object off; sharing one with the
    // skin's root would take the skin down too.
    GameObject::Create("FootGrounding", &root.transform()).AddComponent<FootGrounding>();

    GameObject& body = GameObject::Create("Body", &root.transform());
    auto& renderers = body.AddComponent<CharRenderersController>();
    // The order fixes the slot indices: 0 and 1 are the legs and 2 the body, which LegsShown
    // relies on.
    const char* slots[] = {"LegL", "LegR", "Body", "ArmL", "ArmR"};
    for (int i = 0; i < CharRenderersController::kCount; ++i) {
        GameObject& part = GameObject::Create(slots[i], &body.transform());
        renderers._baseRenderers[i] = Ref<SkinnedMeshRenderer>(&part.AddComponent<SkinnedMeshRenderer>());
    }
    auto& holder = root.AddComponent<CharacterReferencesHolder>();
    // The legs find their places through this holder: full legs go under Hips, split legs under
    // RightLeg and LeftLeg, and a backpack under Spine.
    holder.Hips = Ref<Rigidbody>(&hipsBody);
    holder.Root = Ref<Transform>(&animated.transform());
    holder.Spine = Ref<Transform>(&spine.transform());
    holder.RightLeg = Ref<Transform>(&rightLeg.transform());
    holder.LeftLeg = Ref<Transform>(&leftLeg.transform());
    holder.CharRenderersController = Ref<CharRenderersController>(&renderers);
}

// The player with two skins, the item registry and one template of each leg kind. The
// editor's implant (speed 3) sits on the character; every fitted implant holds the body up
// with its own numbers and is told apart by its speed.
class LegsRig : public CharacterScene {
public:
    // Set-ups and removals in the order they happened, so a test can check the order as well as
    // the number of events.
    std::vector<std::string> trace;
    // The values reported through JetLegs::SetHoveringActive, oldest first.
    std::vector<bool> hovering;
    CharacterController* character = nullptr;
    LegsController* slot = nullptr;
    // The implant the slot holds before anything is fitted. Tests compare against it to see
    // whether the slot has fallen back.
    LegsImplant* editorImplant = nullptr;
    const Template* skinA = nullptr;
    const Template* skinB = nullptr;
    const Template* backpack = nullptr;
    // Keyed by the identifier that Registry also uses as the item's ItemId, so one string serves
    // for equipping, for the trace and for the stored value.
    std::map<std::string, const Template*> legs;
    // Tells this fixture's implant templates from the earlier fixtures' ones.
    const int serial = [] {
        static int fixtures = 0;
        return ++fixtures;
    }();

    // The order counts: Registry walks the legs map, so the templates come before it, and the
    // registry exists before the character whose slot looks items up in it.
    LegsRig() {
        Ground();
        MainCamera();
        skinA = &Template::Register("LegsTest.SkinA", BuildSkin);
        skinB = &Template::Register("LegsTest.SkinB", BuildSkin);
        backpack = &Template::Register("LegsTest.Backpack", [](GameObject&) {});
        legs["simple"] = &Implant<CountingLegs>("simple", 4, false);
        legs["full"] = &Implant<CountingLegs>("full", 5, true);
        legs["jet"] = &Implant<JetLegs>("jet", 6, false, [](JetLegs& jet, GameObject& root) {
            GameObject& sound = GameObject::Create("Jets", &root.transform());
            auto& source = sound.AddComponent<AudioSource>();
            // Off in the template, so a source found on later must have been switched on by the
            // jets' set-up.
            source.SetEnabled(false);
            jet._audioSource = Ref<AudioSource>(&source);
        });
        legs["mech"] =
            &Implant<FullMechanicLegs>("mech", 7, true, [this](FullMechanicLegs& mech, GameObject&) {
                mech._backpackTemplate = backpack;
                // Read when the builder runs, not when it is registered, so a test can still set
                // mechAirSpeed after the rig is constructed, as long as it does so before fitting
                // the legs.
                mech._airSpeed = mechAirSpeed;
            });
        legs["defaultLegs"] = &Implant<DefaultLeg>("defaultLegs", 8, true);
        legs["locked"] = &Implant<SimpleLegs>("locked", 9, true);
        // An item whose template carries no leg implant, for the cases in which the slot has to
        // refuse it.
        legs["notLegs"] = &Template::Register("LegsTest.NotLegs", [](GameObject&) {});
        Registry();
        JetLegs::SetHoveringActive->Add([this](bool on) { hovering.push_back(on); });

        character = &Character<CharacterController>(Vector3(0, 1, 0), true);
        character->_skinHolder =
            Ref<Transform>(&world.Create("SkinHolder", &character->transform()).transform());
        slot = character->GetComponent<LegsController>();
        // Read before the first frame, while nothing has been restored or equipped yet.
        editorImplant = slot->Implant.get();
    }

    // Negative by default, which makes the mechanical legs leave the character's air speed as it
    // is.
    float mechAirSpeed = -1;

    // An implant template of kind T: the leg kind's numbers, a part with a mirror for its
    // left copy, and its set-up and removal noted in the trace.
    template <class T>
    const Template& Implant(const std::string& id, float speed, bool full,
                            std::function<void(T&, GameObject&)> more = {}) {
        // The builder reaches this fixture, so each fixture registers under names of its own (a
        // name keeps its first builder).
        return Template::Register(
            "LegsTest." + id + "#" + std::to_string(serial), [this, id, speed, full, more](GameObject& root) {
                auto& implant = root.AddComponent<T>();
                implant.Speed = speed;
                implant.HoverSpring = 200;
                implant.HoverDamper = 20;
                // Decides how the slot places the implant: true gives one copy on the hips, false
                // one copy for either leg.
                implant.IsUsingFullLegs = full;
                GameObject& part = GameObject::Create("Part", &root.transform());
                part.transform().SetLocalPosition(Vector3(0.1f, 0, 0.2f));
                auto& mirror = root.AddComponent<TransformMirror>();
                mirror._posTargetsT.push_back(&part.transform());
                // Flips x alone: the part at (0.1, 0, 0.2) moves to (-0.1, 0, 0.2) on the left
                // copy and stays where it is on the right one.
                mirror._posMult = Vector3(-1, 1, 1);
                // Notes the name of the object the implant was set up on, so the trace also shows
                // that it was the player and not a bone or the copy itself.
                implant.OnSetup.AddListener([this, id](GameObject* on) {
                    trace.push_back(id + " set up on " + (on ? on->name() : "nothing"));
                });
                implant.OnImplantRemoved.AddListener([this, id] { trace.push_back(id + " removed"); });
                // Runs last, so a leg kind's extra set-up can rely on the common numbers and the
                // part being in place.
                if (more) more(implant, root);
            });
    }

    void Registry() {
        auto db = std::make_unique<InventoryDB>();
        // Takes over the record and fills in what the lookups need. Items count as available
        // unless the caller says otherwise, which happens for the locked legs.
        auto add = [&](std::unique_ptr<AbstractItemData> record, std::string id, const Template* t,
                       bool available = true) {
            record->ItemId = std::move(id);
            record->ItemTemplate = t;
            record->IsDefaultAvailable = available;
            db->Items.push_back(std::move(record));
        };
        add(std::make_unique<SkinData>(), "default", skinA);
        add(std::make_unique<SkinData>(), "skinB", skinB);
        for (auto& [id, t] : legs)
            add(std::make_unique<AbstractItemData>(), id, t, id != "locked");
        // Ownership moves to Resources here and db is empty afterwards, so the collection below is
        // given the returned reference.
        auto& asset = static_cast<InventoryDB&>(Resources::Add(std::move(db), "LegsTestItems"));
        GameObject& object = world.Create("Registry");
        // Inactive while the collection is added, so the controller does not wake up to an empty
        // list.
        object.SetActive(false);
        object.AddComponent<InventoryController>()._collections.emplace_back(&asset);
        object.SetActive(true);
    }

    // Looked up anew on each call, because a skin change replaces the skin and a kept reference
    // would point to the old one.
    CharacterReferencesHolder& skin() const {
        return *character->currentSkin()->GetComponent<CharacterReferencesHolder>();
    }
    // Reads the base renderers of both legs, which must agree. It also checks on the way that the
    // body stays visible, since hiding the legs must not touch other slots.
    bool LegsShown() const {
        auto& renderers = *skin().CharRenderersController;
        bool left = renderers._baseRenderers[0]->enabled();
        bool right = renderers._baseRenderers[1]->enabled();
        EXPECT_EQ(left, right);
        EXPECT_TRUE(renderers._baseRenderers[2]->enabled());
        return left && right;
    }
    // The search includes inactive objects; without that it would find nothing while legs have the
    // foot grounding switched off.
    GameObject& footGrounding() const {
        return skin().GetComponentInChildren<FootGrounding>(true)->gameObject();
    }
    // Index 0 is the right copy or the single full one, index 1 the left. Null means that the
    // place is empty or its copy has been destroyed.
    GameObject* Copy(int i) const { return slot->_currentLegImplants[i].get(); }
    // The fallback text separates a missing entry from a stored identifier.
    std::string Stored() const { return Prefs::GetString(LegsController::_equipedLegs, "(none)"); }
};

// Inheriting the rig gives each test a player, world and trace of its own.
class LegsTest : public ::testing::Test, public LegsRig {};

TEST_F(LegsTest, FullLegsMakeOneCopyOnTheHipsAndSplitLegsTwoWithOnlyTheRightSetUpAndRun) {
    world.Frames(1);
    struct Case {
        const char* id;
        bool full;
        float speed;
    };
    for (Case c : {Case{"full", true, 5}, Case{"simple", false, 4}}) {
        SCOPED_TRACE(c.id);
        // Takes off the legs of the previous case before the trace is cleared, so that their
        // removal does not count towards this one.
        slot->SetImplant(nullptr);
        trace.clear();
        slot->SetImplant(legs[c.id]);
        world.Frames(3);

        ASSERT_NE(Copy(0), nullptr);
        auto* right = Copy(0)->GetComponent<CountingLegs>();
        // The slot's implant is the component on copy 0, so the right leg supplies the numbers and
        // the left is there for show.
        EXPECT_EQ(slot->Implant.get(), right);
        EXPECT_EQ(character->speed(), c.speed);
        // One run for each of the three frames; running both copies through the same implant would
        // double it.
        EXPECT_EQ(right->runs, 3);
        // A single entry even for split legs, as the left copy is never set up.
        EXPECT_EQ(trace, std::vector<std::string>{std::string(c.id) + " set up on Player"});
        EXPECT_FALSE(LegsShown());
        EXPECT_EQ(Stored(), c.id);
        // The copy carries the registry's own record of the item, not one made for the occasion.
        EXPECT_EQ(right->Data, InventoryController::GetItemDataS(c.id));
        Transform* rightPart = Copy(0)->transform().Find("Part");
        // The mirror applies to the left copy, so the right part keeps the template's position.
        EXPECT_EQ(rightPart->localPosition(), Vector3(0.1f, 0, 0.2f));
        if (c.full) {
            EXPECT_EQ(Copy(0)->transform().parent(), &skin().Hips->transform());
            EXPECT_EQ(Copy(1), nullptr);
        } else {
            EXPECT_EQ(Copy(0)->transform().parent(), skin().RightLeg.get());
            ASSERT_NE(Copy(1), nullptr);
            EXPECT_EQ(Copy(1)->transform().parent(), skin().LeftLeg.get());
            EXPECT_EQ(Copy(1)->GetComponent<CountingLegs>()->runs, 0);
            EXPECT_EQ(Copy(1)->transform().Find("Part")->localPosition(), Vector3(-0.1f, 0, 0.2f));
        }
    }
}

TEST_F(LegsTest, EquippingAThenBDisablesAAndRemovesItsCopiesBeforeBIsSetUp) {
    world.Frames(1);
    slot->SetImplant(legs["simple"]);
    // Refs instead of pointers, so that the copies can be asked about after they are gone.
    Ref<GameObject> rightA = Copy(0);
    Ref<GameObject> leftA = Copy(1);
    world.Frames(1);

    slot->SetImplant(legs["full"]);
    // The old legs are removed once although they had two copies, and before the new ones are set
    // up. In the other order, the old legs' restoring would overwrite what the new ones had just
    // changed.
    EXPECT_EQ(trace, (std::vector<std::string>{"simple set up on Player", "simple removed",
                                               "full set up on Player"}));
    // The refs read null straight after the swap, without waiting for the frame to end.
    EXPECT_EQ(rightA.get(), nullptr);
    EXPECT_EQ(leftA.get(), nullptr);
    EXPECT_EQ(Copy(1), nullptr);
    EXPECT_EQ(slot->Implant.get(), Copy(0)->GetComponent<LegsImplant>());
    EXPECT_EQ(character->speed(), 5);
    EXPECT_FALSE(LegsShown());
    EXPECT_EQ(Stored(), "full");
    // The bones' child lists are checked after a frame, when the destroyed copies have left the
    // hierarchy.
    world.Frames(1);
    EXPECT_EQ(skin().RightLeg->childCount(), 0);
    EXPECT_EQ(skin().LeftLeg->childCount(), 0);
}

TEST_F(LegsTest, TheDefaultLegsNoneOrANonImplantBringBackTheEditorsImplant) {
    world.Frames(1);
    struct Case {
        const char* label;
        const Template* legs;
        bool logsWarning;
    };
    for (Case c : {Case{"default legs", legs["defaultLegs"], false}, Case{"none", nullptr, false},
                   Case{"not an implant", legs["notLegs"], true}}) {
        SCOPED_TRACE(c.label);
        // Starts each case from fitted jets, so there is something to take off and the stored
        // identifier is known.
        slot->SetImplant(legs["jet"]);
        // Drops earlier messages, so a warning found below belongs to this case.
        world.log().Clear();
        slot->SetImplant(c.legs);

        EXPECT_EQ(Copy(0), nullptr);
        EXPECT_EQ(Copy(1), nullptr);
        EXPECT_EQ(slot->Implant.get(), editorImplant);
        EXPECT_TRUE(LegsShown());
        // Going back to the editor's implant does not overwrite the stored identifier, which still
        // names the last legs that were fitted.
        EXPECT_EQ(Stored(), "jet");
        EXPECT_EQ(world.log().Contains(LogLevel::Warning, "is no leg implant"), c.logsWarning);
        // Once the copies are torn down the numbers still come from a live implant, which
        // holds the body up.
        world.Seconds(0.5f);
        EXPECT_EQ(slot->Implant.get(), editorImplant);
        // The editor's speed, not the 6 of the jets that were just removed.
        EXPECT_EQ(character->speed(), 3);
        EXPECT_TRUE(character->IsGrounded);
    }
}

// A plain test instead of the fixture, since each case needs a player that has not started yet.
TEST(Legs, TheStoredImplantIsEquippedAtStartOnlyWhenItIsAnAvailableImplant) {
    struct Case {
        const char* label;
        std::optional<std::string> stored;
        bool equips;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, false}, {"unknown identifier", "gone", false},
        {"unavailable", "locked", false},        {"no implant template", "notLegs", false},
        {"available implant", "simple", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh player per case: the restore runs when the slot starts.
        auto rig = std::make_unique<LegsRig>();
        // Written after the rig is built and before its first frame, which is when the slot reads
        // it.
        if (c.stored) Prefs::SetString(LegsController::_equipedLegs, *c.stored);
        rig->world.Frames(2);

        // The restore leaves the stored value alone, even when the identifier is unknown,
        // unavailable or no implant.
        EXPECT_EQ(rig->Stored(), c.stored.value_or("(none)"));
        if (c.equips) {
            ASSERT_NE(rig->Copy(0), nullptr);
            EXPECT_EQ(rig->slot->Implant.get(), rig->Copy(0)->GetComponent<LegsImplant>());
            EXPECT_EQ(rig->Copy(0)->transform().parent(), rig->skin().RightLeg.get());
            EXPECT_FALSE(rig->LegsShown());
            EXPECT_EQ(rig->character->speed(), 4);
        } else {
            EXPECT_EQ(rig->Copy(0), nullptr);
            EXPECT_EQ(rig->slot->Implant.get(), rig->editorImplant);
            EXPECT_TRUE(rig->LegsShown());
            EXPECT_EQ(rig->character->speed(), 3);
        }
    }
}

TEST_F(LegsTest, ASkinChangeWithJetLegsFittedLeavesAWorkingImplantOnTheNewSkin) {
    world.Frames(1);
    slot->SetImplant(legs["jet"]);
    // Holds on to the old skin's object: after the change, footGrounding() looks at the new skin
    // instead.
    GameObject& oldFootGrounding = footGrounding();
    EXPECT_FALSE(oldFootGrounding.activeSelf());

    character->ChangeSkin(skinB);
    CharacterReferencesHolder& newSkin = skin();
    ASSERT_NE(slot->Implant.get(), nullptr);
    // The jets are fitted again on the new skin; falling back to the editor's implant would also
    // give a live one, so it is ruled out here.
    EXPECT_NE(slot->Implant.get(), editorImplant);
    EXPECT_EQ(Copy(0)->transform().parent(), newSkin.RightLeg.get());
    EXPECT_EQ(Copy(1)->transform().parent(), newSkin.LeftLeg.get());
    EXPECT_EQ(Copy(1)->transform().Find("Part")->localPosition(), Vector3(-0.1f, 0, 0.2f));
    EXPECT_FALSE(LegsShown());
    EXPECT_FALSE(footGrounding().activeSelf());
    // The old copies' removal resets these flags, so they hold only if the new set-up comes after
    // it.
    EXPECT_TRUE(character->IsHovering);
    EXPECT_TRUE(character->IsWalkReplaced);
    EXPECT_TRUE(slot->Implant->GetComponentInChildren<AudioSource>(true)->enabled());
    // The old skin goes at the end of the frame; its foot grounding is not switched on again.
    EXPECT_FALSE(oldFootGrounding.activeSelf());

    // Long enough for the old skin and its copies to be torn down, which must not take the new
    // implant or its numbers along.
    world.Seconds(0.5f);
    ASSERT_NE(slot->Implant.get(), nullptr);
    EXPECT_EQ(character->speed(), 6);
    EXPECT_TRUE(character->IsGrounded);
    EXPECT_TRUE(slot->Implant->transform().IsChildOf(newSkin.transform()));
    // The last report has to be true: a late removal of the old jets would leave false at the end.
    EXPECT_EQ(hovering.back(), true);

    // Leaving the jets afterwards puts the new skin's foot grounding back on.
    slot->SetImplant(legs["defaultLegs"]);
    // The flags return to the walking state from before the jets, although the set-up ran a second
    // time on the new skin while they were already true.
    EXPECT_FALSE(character->IsHovering);
    EXPECT_FALSE(character->IsWalkReplaced);
    EXPECT_TRUE(footGrounding().activeSelf());
    EXPECT_EQ(hovering.back(), false);
    EXPECT_EQ(slot->Implant.get(), editorImplant);
}

TEST_F(LegsTest, LeavingJetLegsRestoresHoveringWalkingAndFootGroundingAsTheyWere) {
    world.Frames(1);
    struct Case {
        bool hovering, walkReplaced, footGroundingOn;
    };
    // The starting states differ on purpose. In the second case everything is already as the jets
    // want it, so a removal that simply cleared the flags would fail.
    for (Case c : {Case{false, false, true}, Case{true, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.hovering << c.walkReplaced << c.footGroundingOn);
        character->IsHovering = c.hovering;
        character->IsWalkReplaced = c.walkReplaced;
        footGrounding().SetActive(c.footGroundingOn);
        // Keeps reports from earlier cases out, so the list below must be exactly one switch-on
        // and one switch-off.
        hovering.clear();

        slot->SetImplant(legs["jet"]);
        EXPECT_TRUE(character->IsHovering);
        EXPECT_TRUE(character->IsWalkReplaced);
        EXPECT_FALSE(footGrounding().activeSelf());
        EXPECT_TRUE(Copy(0)->GetComponentInChildren<AudioSource>(true)->enabled());
        // Only the right copy is set up: the left one's jets stay silent.
        EXPECT_FALSE(Copy(1)->GetComponentInChildren<AudioSource>(true)->enabled());

        // Swaps to legs that leave these flags alone, so what is read next is the state the jets
        // put back.
        slot->SetImplant(legs["simple"]);
        EXPECT_EQ(character->IsHovering, c.hovering);
        EXPECT_EQ(character->IsWalkReplaced, c.walkReplaced);
        EXPECT_EQ(footGrounding().activeSelf(), c.footGroundingOn);
        EXPECT_EQ(hovering, (std::vector<bool>{true, false}));
        // Back to the editor's implant, so the next case sets its starting flags with no fitted
        // legs in the way.
        slot->SetImplant(nullptr);
    }
}

TEST(Legs, MechanicalLegsPlaceOneBackpackAndPutWalkingAndAirSpeedBack) {
    struct Case {
        float airSpeed;
        float fittedAirSpeed;
    };
    // A negative air speed means leave the character's own, so -1 gives the 2 set below. Zero is a
    // real value and is taken as it is, just like 7.
    for (Case c : {Case{-1, 2}, Case{0, 0}, Case{7, 7}}) {
        SCOPED_TRACE(c.airSpeed);
        LegsRig rig;
        rig.mechAirSpeed = c.airSpeed;
        rig.world.Frames(1);
        // Set before fitting, because this is the value the legs have to remember and give back.
        rig.character->AirSpeed = 2;

        rig.slot->SetImplant(rig.legs["mech"]);
        Transform& spine = *rig.skin().Spine;
        // The skin is built with an empty spine, so the single child must be the backpack.
        ASSERT_EQ(spine.childCount(), 1);
        EXPECT_EQ(spine.GetChild(0)->gameObject().name(), "LegsTest.Backpack");
        EXPECT_EQ(rig.Copy(0)->GetComponent<FullMechanicLegs>()->_backpack.get(),
                  &spine.GetChild(0)->gameObject());
        EXPECT_EQ(rig.Copy(1), nullptr);
        EXPECT_TRUE(rig.character->IsWalkReplaced);
        // Mechanical legs replace walking as the jets do, but do not hover.
        EXPECT_FALSE(rig.character->IsHovering);
        EXPECT_EQ(rig.character->AirSpeed, c.fittedAirSpeed);
        EXPECT_FALSE(rig.footGrounding().activeSelf());
        EXPECT_EQ(rig.character->speed(), 7);

        rig.slot->SetImplant(rig.legs["defaultLegs"]);
        // The backpack leaves the spine's child list once the frame has ended, so one has to pass
        // before counting.
        rig.world.Frames(1);
        EXPECT_EQ(spine.childCount(), 0);
        EXPECT_FALSE(rig.character->IsWalkReplaced);
        // Back to 2 in all three cases, including the one where the legs had set it to zero.
        EXPECT_EQ(rig.character->AirSpeed, 2);
        EXPECT_TRUE(rig.footGrounding().activeSelf());
    }
}

} // namespace
