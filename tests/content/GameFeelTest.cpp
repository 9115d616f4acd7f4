// The game scene is heard and shows what happens to the player: music in a loop, steps while
// running, a jump and a landing thump, a death and a return; the player carries armor, a
// solid capsule while it lies, and bones whose damage tint shows.
#include "character/CharacterController.h"
#include "content/GameSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "foundation/AudioPlayer.h"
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
