/*
 * Covers how magnets are paired and how pieces snap by them. The search job is first run directly
 * on hand-filled buffers, then through the registry, which gathers the magnets of static pieces
 * and searches them against the few magnets of one requester. Distances are Manhattan sums in
 * whole thousandths of a metre, and kNoPair stands for no pair found. A search normally answers on
 * a later frame, so the tests run frames between a request and its check.
 */
#include "tests/world/building/BuildFixture.h"

#include "engine/async/Task.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace building::testing;

namespace {

// Runs the job on the calling thread. The buffers have their full size, but the counts passed in
// limit the search to the filled slots. The result holds the registered index, the requester index
// and the distance, in that order.
MagnetPair Search(const std::vector<Vector3>& registered, const std::vector<Vector3>& requester) {
    FindNearestPairJob job{MagnetPlanes(BTS_MagnetsList::kMaxMagnets), static_cast<int>(registered.size()),
                           MagnetPlanes(BTS_MagnetsList::kMaxTempMagnets), static_cast<int>(requester.size()),
                           NativeArray<int>(3)};
    for (size_t i = 0; i < registered.size(); ++i)
        job.mainMagnets.Set(static_cast<int>(i), registered[i]);
    for (size_t j = 0; j < requester.size(); ++j)
        job.tempMagnets.Set(static_cast<int>(j), requester[j]);
    job.Execute();
    // With nothing registered there is no element to look up, so the position falls back to zero.
    return {registered.empty() ? Vector3::zero : registered[static_cast<size_t>(job.nearestPair[0])],
            job.nearestPair[1], job.nearestPair[2]};
}

TEST(Magnets, TheSearchFindsTheNearestPairByManhattanDistance) {
    const Vector3 o = Vector3::zero;
    // For (1, 2, -2) the sum is 1000 + 2000 + 2000 = 5000. With the requester at z 0, 9 and 11
    // against a magnet at 10, indices 1 and 2 both lie 1000 away and the first found is kept. The
    // job itself has no range limit: it still reports 5002, and the 5 m limit for snapping applies
    // later.
    const struct {
        const char* name;
        std::vector<Vector3> registered, requester;
        Vector3 position;
        int index, distance;
    } cases[] = {
        {"one axis", {{9, 0, 0}, {2, 0, 0}}, {{0, 0, 0}}, {2, 0, 0}, 0, 2000},
        {"all three axes add up", {{1, 2, -2}}, {o}, {1, 2, -2}, 0, 5000},
        {"exactly 5 m", {{5, 0, 0}}, {o}, {5, 0, 0}, 0, 5000},
        {"5.0009 m truncates", {{5.0009f, 0, 0}}, {o}, {5.0009f, 0, 0}, 0, 5000},
        {"5.002 m", {{5.002f, 0, 0}}, {o}, {5.002f, 0, 0}, 0, 5002},
        {"the requester's nearest magnet",
         {{0, 0, 10}},
         {{0, 0, 0}, {0, 0, 9}, {0, 0, 11}},
         {0, 0, 10},
         1,
         1000},
        {"a tie goes to the first registered", {{1, 0, 0}, {-1, 0, 0}}, {o}, {1, 0, 0}, 0, 1000},
        {"a tie goes to the first requester", {{0, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}, {0, 0, 0}, 0, 1000},
        {"nothing registered", {}, {o}, o, 0, MagnetPair::kNoPair},
        {"no requester magnet", {{1, 0, 0}}, {}, {1, 0, 0}, 0, MagnetPair::kNoPair},
    };
    for (const auto& k : cases) {
        const MagnetPair found = Search(k.registered, k.requester);
        EXPECT_EQ(found.distance, k.distance) << k.name;
        EXPECT_EQ(found.index, k.index) << k.name;
        EXPECT_EQ(found.position, k.position) << k.name;
    }
}

TEST(Magnets, ThePreviewSnapsAtFiveMetresAndFollowsTheAimJustPast) {
    // The limit includes 5 m. With a gap of 4 the aim is at (6, 0, 0), the preview's left magnet
    // would be at (5, 0, 0), and snapping pulls the preview 4 m back to (2, 0, 0).
    const struct {
        float gap;
        bool snaps;
    } cases[] = {{4, true}, {5, true}, {5.002f, false}};
    for (const auto& k : cases) {
        BuildScene scene;
        scene.Place(*scene.floor, Vector3::zero);
        // Place leaves the mode on without snapping. Entering with the camera turns it on; without
        // this call no row would snap.
        BTS_Controller::EnableWIthCameraS();
        BTS_Controller::SetObjectS(scene.floor);
        // The preview's magnet at local (-1, 0, 0) sits `gap` from the floor's (1, 0, 0).
        scene.AimAt(Vector3(2 + k.gap, 0, 0));
        // The preview has to ask, get its answer on a later frame and then move, so one frame is
        // not enough.
        scene.world.Frames(4);
        const Vector3 at = scene.preview()->transform().position();
        SCOPED_TRACE(k.gap);
        if (k.snaps) {
            EXPECT_EQ(at, Vector3(2, 0, 0)) << "its magnet on the floor's";
        } else {
            EXPECT_EQ(at, Vector3(2 + k.gap, 0, 0));
        }
        // With snapping off it always follows the aim.
        BTS_Controller::IsMagnetEnabled = false;
        // One frame is enough here, since following the aim waits for no search.
        scene.world.Frames(1);
        EXPECT_EQ(scene.preview()->transform().position(), Vector3(2 + k.gap, 0, 0));
    }
}

TEST(Magnets, WithoutARegistryTheSearchAnswersNoPair) {
    BuildScene scene(false);
    // Starts with distance 0, which would pass for a perfect match, so a kNoPair afterwards shows
    // that the call really answered.
    MagnetPair answer{Vector3::zero, 0, 0};
    // The lambda captures nothing and takes its target as a parameter. A coroutine keeps its
    // parameters in its own frame, while captures would live in the lambda object, here a
    // temporary that is gone after the statement.
    [](MagnetPair& out) -> Task<> {
        const Vector3 origin = Vector3::zero;
        out = co_await BTS_MagnetsList::GetNearestMagnetS({&origin, 1});
    }(answer)
                               .Forget();
    // No frame has run yet, so without a registry the answer comes at once.
    EXPECT_EQ(answer.distance, MagnetPair::kNoPair);
    BTS_Controller::EnableWIthCameraS();
    BTS_Controller::SetObjectS(scene.floor);
    scene.AimAt(Vector3(0, 0, 0));
    scene.world.Frames(3);
    EXPECT_EQ(scene.preview()->nearestMagnets().distance, MagnetPair::kNoPair)
        << "so nothing snaps to the origin";
    EXPECT_EQ(scene.preview()->transform().position(), Vector3::zero);
}

TEST(Magnets, ARequestWhileASearchRunsGetsTheCachedAnswer) {
    BuildScene scene;
    scene.Place(*scene.floor, Vector3::zero);
    // The preview left by Place sends requests of its own. Leaving the mode removes it, and the
    // frames let a running search end, so that only the requests below count.
    BTS_Controller::ExitS();
    scene.world.Frames(2);
    BTS_MagnetsList& registry = *scene.registry;
    ASSERT_FALSE(registry.isJobRunning());
    std::vector<MagnetPair> answers;
    // The position is passed by value, so its address stays valid inside the coroutine until the
    // answer arrives. Answers are stored in order of arrival, not of asking.
    auto ask = [&](Vector3 at) {
        [](BTS_MagnetsList& r, Vector3 p, std::vector<MagnetPair>& out) -> Task<> {
            out.push_back(co_await r.GetNearestMagnet({&p, 1}));
        }(registry, at, answers)
                                                                               .Forget(&registry);
    };
    ask(Vector3(3, 0, 0));
    EXPECT_TRUE(answers.empty()) << "a request waits for its search";
    EXPECT_TRUE(registry.isJobRunning());
    scene.world.Frames(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].distance, 2000);
    EXPECT_EQ(answers[0].position, Vector3(1, 0, 0));

    // This request starts a search and waits. The next one finds it running and gets the cached
    // 2000 at once, which puts it ahead in the list.
    ask(Vector3(50, 0, 0));
    ask(Vector3(1, 0, 0));
    ASSERT_EQ(answers.size(), 2u) << "the second is answered at once";
    EXPECT_EQ(answers[1], answers[0]) << "with the last answer, not its own (which would be 0)";
    scene.world.Frames(2);
    ASSERT_EQ(answers.size(), 3u);
    // From x = 50 to the floor's magnet at x = 1 is 49 m.
    EXPECT_EQ(answers[2].distance, 49000) << "the running search answers its own request";
}

TEST(Magnets, CoincidingMagnetsMergeAndComeBackWhenTheirNeighbourGoes) {
    BuildScene scene;
    // Makes a piece whose single magnet lies at its centre, so the distance between two pieces is
    // that of their magnets. No tool is involved, hence the Registrate calls by hand.
    auto set = [&](const char* name, Vector3 at) {
        GameObject& root = scene.world.Create(name);
        root.transform().SetPosition(at);
        BuildPiece(root, true, false, {Vector3::zero});
        return &root;
    };
    GameObject* first = set("First", Vector3::zero);
    // 0.2 m from the first magnet is close enough to merge. The first is registered earlier, so
    // this one is parked.
    GameObject* close = set("Close", Vector3(0.2f, 0, 0));
    GameObject* apart = set("Apart", Vector3(0, 0.21f, 0));
    for (GameObject* piece : {first, close, apart})
        piece->GetComponent<BTS_LocalMagnets>()->Registrate();
    scene.world.Frames(1);
    BTS_MagnetsList& registry = *scene.registry;
    EXPECT_EQ(registry.activeCount(), 2);
    EXPECT_EQ(registry.disabledCount(), 1);
    Transform* parked = close->transform().GetChild(0);
    EXPECT_FALSE(parked->gameObject().activeSelf()) << "parked: switched off";
    EXPECT_EQ(registry.active(1), apart->transform().GetChild(0)) << "0.21 m away stays active";

    Object::Destroy(*first);
    // The removal and the return take separate frames: the parked magnet is still parked after
    // this one and comes back in the next two.
    scene.world.Frames(1);
    EXPECT_EQ(registry.disabledCount(), 1) << "back one frame after the removal";
    scene.world.Frames(2);
    // Two again: the first magnet has left, and the returned one now stands at index 1, behind the
    // one that stayed active.
    EXPECT_EQ(registry.activeCount(), 2);
    EXPECT_EQ(registry.disabledCount(), 0);
    EXPECT_EQ(registry.active(1), parked);
    EXPECT_FALSE(parked->gameObject().activeSelf()) << "its object stays off";
    EXPECT_EQ(registry.searchedCount(), 2);
}

TEST(Magnets, BuffersPastTheirSizesAreClampedWithOneWarningEach) {
    BuildScene scene;
    std::vector<Vector3> many;
    // One metre apart, so none of them merge and all 600 count as active.
    for (int i = 0; i < 600; ++i)
        many.emplace_back(static_cast<float>(i), 0, 0);
    GameObject& big = scene.world.Create("Big");
    BuildPiece(big, true, false, many);
    big.GetComponent<BTS_LocalMagnets>()->Registrate();
    scene.world.Frames(1);
    EXPECT_EQ(scene.registry->activeCount(), 600);
    EXPECT_EQ(scene.registry->searchedCount(), BTS_MagnetsList::kMaxMagnets);
    EXPECT_EQ(scene.world.log().Count(LogLevel::Warning), 1);

    std::vector<Vector3> wide(70, Vector3(1000, 0, 0));
    // If this last magnet were searched, it would win with 500, being 0.5 m above the registered
    // one at (3, 0, 0).
    wide.back() = Vector3(3, 0.5f, 0);
    const Template& huge =
        Template::Register("BuildTest.Huge", [wide](GameObject& r) { BuildPiece(r, false, false, wide); });
    BTS_Controller::SetObjectS(&huge);
    scene.world.Frames(4);
    // Makes the same oversized request again. The total of two is one warning for the registry's
    // buffer and one for the preview's.
    BTS_Controller::SetObjectS(&huge);
    scene.world.Frames(4);
    EXPECT_EQ(scene.world.log().Count(LogLevel::Warning), 2) << "one warning for the preview, however often";
    // The 70th magnet (3 m off) is not searched, nor are registered magnets past the 512th
    // (x = 511 is the last): the nearest pair is 1000 - 511 m.
    EXPECT_EQ(scene.preview()->nearestMagnets().distance, 489000);
}

TEST(Magnets, APreviewDestroyedWhileItsSearchRunsIsNeverWrittenTo) {
    BuildScene scene;
    scene.Place(*scene.floor, Vector3::zero);
    // The new preview asks at once; unless the worker is quicker than this call, its search
    // is still running when the preview goes (the sanitizer build sees any late write).
    BTS_Controller::SetObjectS(scene.crate);
    BTS_Controller::SetObjectS(nullptr);
    scene.world.Frames(3);
    // A search left marked as running would make the registry answer later requests from its
    // cache.
    EXPECT_FALSE(scene.registry->isJobRunning()) << "the registry collects the abandoned search";
    BTS_Controller::SetObjectS(scene.crate);
    scene.world.Frames(3);
    // The crate's magnet at (0, 0.5, 0) is 1.5 m by Manhattan distance from each of the floor's
    // four. The search runs even though the modeless mode has snapping off.
    EXPECT_LT(scene.preview()->nearestMagnets().distance, MagnetPair::kNoPair) << "and searches again";
}

} // namespace
