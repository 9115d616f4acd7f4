// A skin put on while the player lies limp, away from the world's origin: the old skeleton
// goes with the old skin, the new one lies where the body lies, stands under the body once it
// is up again, and the next fall starts from there instead of flinging the bones off.
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "content/Level.h"
#include "content/Skins.h"
#include "engine/core/GameObject.h"
#include "health/RagdollPart.h"
#include "tests/content/GameSession.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace Korvane;
using content::testing::GameSession;

float Flat(const Vector3& a, const Vector3& b) {
    Vector3 off = a - b;
    off.y = 0;
    return off.Magnitude();
}

TEST(SkinChangeWhileLimp, TheNewSkeletonStaysWithTheBodyThroughGettingUpAndTheNextFall) {
    GameSession g;
    g.Boot();
    // The arena's spawn point: open ground some 15 m from the origin, as far as the fault
    // would put the skeleton off.
    const Vector3 spot = content::LevelLayout::kSpawnPoints[1];
    g.body().SetPosition(spot);
    g.body().SetVelocity(Vector3::zero);
    g.Run(1);
    auto tap = [&](const char* key) {
        g.input().Press(key);
        g.world.Frames(1);
        g.input().Release(key);
    };
    tap("<Keyboard>/z");
    ASSERT_TRUE(g.RunUntil([&] { return g.ragdoll->IsActive; }, 0.5f));
    g.Run(1.5f);

    Ref<GameObject> oldHips(&g.ragdoll->Hips()->gameObject());
    g.character->ChangeSkin(InventoryController::GetItemS(content::kScoutSkin.itemId));
    g.Run(1);
    EXPECT_FALSE(oldHips) << "the old skin's skeleton goes with it";
    Rigidbody* hips = g.ragdoll->Hips();
    ASSERT_NE(hips, nullptr);
    ASSERT_NE(&hips->gameObject(), oldHips.get());
    ASSERT_TRUE(g.ragdoll->IsActive);
    EXPECT_FALSE(hips->isKinematic()) << "the new skeleton lies limp";
    EXPECT_LT(Flat(hips->position(), g.position()), 1.5f) << "where the body lies";

    // Up again (Jump stops the ragdoll), then a turn on the spot, as a player looks round.
    tap("<Keyboard>/space");
    ASSERT_TRUE(g.RunUntil([&] { return !g.ragdoll->IsActive && hips->isKinematic(); }, 2));
    float farthest = 0;
    g.input().Press("<Keyboard>/d");
    g.Run(2, [&] {
        g.input().MouseDelta(Vector2(6, 0));
        farthest = std::max(farthest, Flat(hips->position(), g.position()));
    });
    g.input().Release("<Keyboard>/d");
    EXPECT_LT(farthest, 1.5f) << "the new skin's hips stand under the body";

    // Put somewhere else (as the turret's seat does), the body falls again: from where its
    // skeleton stands.
    g.body().SetPosition(content::LevelLayout::kSpawnPoints[2]);
    g.Run(0.5f);
    float fastest = 0;
    ASSERT_TRUE(g.ragdoll->StartRagdoll());
    g.Run(1, [&] {
        for (const auto& part : g.ragdoll->RagdollParts())
            if (Rigidbody* bone = part ? part->rigidbody() : nullptr)
                fastest = std::max(fastest, bone->velocity().Magnitude());
    });
    EXPECT_LT(fastest, 20.0f) << "no bone is thrown off";
    EXPECT_LT(Flat(hips->position(), g.position()), 2.0f);
}

} // namespace
