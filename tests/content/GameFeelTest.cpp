// The game scene is heard and shows what happens to the player: music in a loop, steps while
// running, a jump and a landing thump, a death and a return; the player carries armor, a
// solid capsule while it lies, and bones whose damage tint shows.
#include "character/animation/CharacterAnimation.h"
#include "character/player/CharacterController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/inventory/InventoryController.h"
#include "character/player/PlayerFallPuppet.h"
#include "character/animation/RagdollFallBehaviour.h"
#include "character/equipment/Skin.h"
#include "content/GameSounds.h"
#include "content/Level.h"
#include "content/Skins.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "foundation/objects/AudioPlayer.h"
#include "health/BoneRenderersColorHelper.h"
#include "health/HealthWithArmor.h"
#include "health/RagdollPart.h"
#include "tests/content/GameSession.h"
#include "tests/support/AudioRecorder.h"

using namespace engine;
using namespace Korvane;
using content::testing::GameSession;

namespace {

TEST(GameFeel, TheGameIsHeardAndThePlayerShowsWhatHappensToIt) {
    GameSession g;
    g.Boot();
    engine::testing::AudioRecorder sounds;
    g.Run(1.5f);

    AudioPlayer* hub = AudioPlayer::instance();
    ASSERT_NE(hub, nullptr) << "the game scene has its sound hub";
    ASSERT_TRUE(hub->_musicSource);
    EXPECT_TRUE(hub->_musicSource->isPlaying()) << "music plays";
    ASSERT_EQ(hub->_musicLoop._clips.size(), 1u);
    EXPECT_EQ(hub->_musicLoop._clips[0].get(), &content::GameClip(content::kMusicClip));

    auto* armored = dynamic_cast<HealthWithArmor*>(g.health);
    ASSERT_NE(armored, nullptr) << "armor skins can add armor";
    EXPECT_TRUE(armored->_armor);
    Collider* hard = g.character->_hardCollider.get();
    ASSERT_NE(hard, nullptr);
    EXPECT_FALSE(hard->enabled()) << "only while the locomotion is disabled";

    // Steps while running.
    g.input().Press("<Keyboard>/w");
    g.Run(2);
    g.input().Release("<Keyboard>/w");
    EXPECT_GE(sounds.Count(content::kRunStepClip), 4);
    g.Run(1);

    // A jump, then the thump of the landing.
    sounds.Clear();
    g.input().Press("<Keyboard>/space");
    g.Run(0.1f);
    g.input().Release("<Keyboard>/space");
    EXPECT_EQ(sounds.Count(content::kJumpClip), 1);
    ASSERT_TRUE(g.RunUntil([&] { return sounds.Count(content::kLandClip) > 0; }, 3))
        << "the landing is heard";
    EXPECT_TRUE(g.character->IsGrounded);

    // A hurt bone shows its tint, in the scene's own colours.
    EXPECT_NE(BoneRenderersColorHelper::Gradient().Evaluate(0), Color::white);
    std::vector<RagdollPart*> bones;
    g.world.world().FindObjectsOfType(bones);
    RagdollPart* bone = nullptr;
    for (RagdollPart* part : bones)
        if (!part->_renderers.empty()) bone = part;
    ASSERT_NE(bone, nullptr) << "the bones have their tint renderers";
    bone->ShowDamage(0.2f);
    g.Run(0.3f);
    EXPECT_GT(bone->_renderers[0]->sharedMaterial()->color().a, 0.2f);

    // A death is heard, the body lies on its solid capsule, and the return is heard too.
    sounds.Clear();
    g.health->Kill();
    g.Run(0.5f);
    EXPECT_TRUE(hard->enabled()) << "the lying body's capsule is the solid one";
    ASSERT_TRUE(g.RunUntil([&] { return sounds.Count(content::kDeathClip) > 0; }, 25));
    ASSERT_TRUE(g.RunUntil([&] { return sounds.Count(content::kResurrectClip) > 0; }, 25));
}

} // namespace

namespace {

TEST(GameFeel, AFallFromHighUpPlaysTheFallAndBlendsIntoTheRagdoll) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    auto* link = g.world.world().FindFirstObjectOfType<PlayerFallPuppet>();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->fall && link->fall->SFall()) << "the body animation has its fall state";
    EXPECT_FALSE(link->isFalling());

    // A hop is no fall.
    g.input().Press("<Keyboard>/space");
    g.Run(0.1f);
    g.input().Release("<Keyboard>/space");
    g.Run(1.5f);
    EXPECT_FALSE(link->isFalling());

    g.body().SetPosition(content::LevelLayout::kSpawnPoints[0] + Vector3(0, 14, 0));
    ASSERT_TRUE(g.RunUntil([&] { return link->isFalling(); }, 1.5f)) << "a drop from high up is a fall";
    CharacterAnimation* animation = link->fall->_characterAnimation.get();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->BodyStateMachine.current(), link->fall->SFall());
    g.Run(0.2f);
    EXPECT_EQ(animation->BodyStateMachine.current(), link->fall->SFall());
    EXPECT_GT(link->fall->fallBlend(), 0.3f) << "high over the ground: the falling end of the blend";
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 3)) << "the hard landing goes limp";
    ASSERT_TRUE(g.RunUntil([&] { return !link->isFalling(); }, 20)) << "standing again once up";
    EXPECT_FALSE(g.ragdoll->IsActive);
    EXPECT_NE(animation->BodyStateMachine.current(), link->fall->SFall());

    // Another skin: the puppet watches its hips, and its body animation has a fall state too.
    g.character->ChangeSkin(InventoryController::GetItemS(content::kScoutSkin.itemId));
    g.Run(1);
    auto* holder = g.character->currentSkin()->GetComponent<CharacterReferencesHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(link->puppet->muscles().size(), 1u);
    EXPECT_EQ(link->puppet->muscles()[0].rigidbody.get(), holder->Hips.get());
    EXPECT_EQ(link->fall->_characterAnimation.get(), holder->CharacterAnimation.get());
}

} // namespace
