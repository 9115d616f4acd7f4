/*
 * Checks the order and timing of component callbacks. Probes append "<tag>.<Step>" to one shared
 * list, and a test clears it, acts on the hierarchy or runs frames, and compares the list with the
 * expected sequence. Waking and enabling happen at once, Start waits for the next frame, and
 * destruction is carried out at the end of a frame. The later tests cover reparenting during
 * destruction and component lookups.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Shared by the probes of every test here, so it must be cleared before the part to be measured.
std::vector<std::string> calls;

// Records every lifecycle call as "<tag>.<Step>".
class Probe : public Component {
public:
    explicit Probe(std::string tag) : _tag(std::move(tag)) {}
    void Awake() override { calls.push_back(_tag + ".Awake"); }
    void OnEnable() override { calls.push_back(_tag + ".OnEnable"); }
    void Start() override { calls.push_back(_tag + ".Start"); }
    void Update() override { calls.push_back(_tag + ".Update"); }
    void OnDisable() override { calls.push_back(_tag + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(_tag + ".OnDestroy"); }

private:
    std::string _tag;
};

class LifecycleTest : public ::testing::Test {
protected:
    // The world member is already built at this point and is destroyed after the test body, when
    // leftover probes may still record calls. Clearing here keeps them out of the next test.
    void SetUp() override { calls.clear(); }
    TestWorld world;
};

// Gives the position of the first matching call, or -1 when it was not made.
int IndexOf(const std::string& call) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == call) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(LifecycleTest, InstantiationBatchWakesEverythingBeforeAnyStart) {
    static const Template& pair = Template::Register("LifecyclePair", [](GameObject& root) {
        root.AddComponent<Probe>("a");
        auto& disabled = root.AddComponent<Probe>("b");
        // Disabling inside the builder is early enough to prevent b.OnEnable, which shows that the
        // callbacks are held back until the builder has returned.
        disabled.SetEnabled(false);
        GameObject& child = GameObject::Create("child", &root.transform());
        child.AddComponent<Probe>("c");
    });
    world.world().Instantiate(pair);
    // Synchronous: every Awake (the disabled one's too) and the enabled OnEnables.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "c.Awake", "c.OnEnable"}));
    calls.clear();
    world.Frames(1);
    // The disabled "b" gets neither Start nor Update, and both Starts come before the first
    // Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "c.Start", "a.Update", "c.Update"}));
}

TEST_F(LifecycleTest, EnableAndActiveChangesRunEnableAndDisable) {
    GameObject& parent = world.Create("parent");
    GameObject& object = world.Create("object", &parent.transform());
    auto& probe = object.AddComponent<Probe>("p");
    calls.clear();

    struct Step {
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The steps build on each other: each starts from the state the previous one left. A callback
    // is due only when the combined state of component, object and parent flips. Step 2
    // deactivates the parent of a probe that is already off, so it is silent, and the enable in
    // step 3 shows only once step 4 activates the parent.
    Step steps[] = {
        {[&] { probe.SetEnabled(false); }, {"p.OnDisable"}},
        {[&] { probe.SetEnabled(false); }, {}},
        {[&] { parent.SetActive(false); }, {}},
        {[&] { probe.SetEnabled(true); }, {}}, // object inactive: only state changes
        {[&] { parent.SetActive(true); }, {"p.OnEnable"}},
        {[&] { object.SetActive(false); }, {"p.OnDisable"}},
        {[&] { object.SetActive(true); }, {"p.OnEnable"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        calls.clear();
        steps[i].act();
        EXPECT_EQ(calls, steps[i].expected) << "step " << i;
    }
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectFirstBecomesActive) {
    GameObject& object = world.Create("object");
    object.SetActive(false);
    auto& probe = object.AddComponent<Probe>("p");
    world.Frames(2);
    EXPECT_TRUE(calls.empty());
    object.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    object.SetActive(false);
    object.SetActive(true);
    // The list now reads Awake, OnEnable, OnDisable, OnEnable: going inactive and back repeats the
    // enabling but not the waking.
    EXPECT_EQ(IndexOf("p.Awake"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Awake"), 1);
    (void)probe;
}

TEST_F(LifecycleTest, StartRunsBeforeFirstUpdateAndOnlyWhenEnabled) {
    GameObject& object = world.Create("object");
    auto& probe = object.AddComponent<Probe>("p");
    probe.SetEnabled(false);
    world.Frames(2);
    EXPECT_EQ(IndexOf("p.Start"), -1);
    probe.SetEnabled(true);
    world.Frames(1);
    // Must come before the comparison, because a missing Start gives -1, which would count as
    // smaller than the index of Update.
    ASSERT_GE(IndexOf("p.Start"), 0);
    EXPECT_LT(IndexOf("p.Start"), IndexOf("p.Update"));
}

TEST_F(LifecycleTest, DestroyIsDeferredTearsDownParentFirstAndRefsReadNullAtOnce) {
    GameObject& parent = world.Create("parent");
    parent.AddComponent<Probe>("parent");
    GameObject& child = world.Create("child", &parent.transform());
    child.AddComponent<Probe>("child");
    world.Frames(1);
    calls.clear();

    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Object::Destroy(parent);
    // The reference reads null from the Destroy call on, although the object is torn down only
    // later.
    EXPECT_FALSE(parentRef);
    EXPECT_TRUE(calls.empty()) << "teardown waits for the end of the frame";
    world.Frames(1);
    // The parent was marked, so it gets no further Update, while its child still has one before
    // the teardown reaches it. The parent's callbacks finish before the child's begin.
    EXPECT_EQ(calls, (std::vector<std::string>{"child.Update", "parent.OnDisable", "parent.OnDestroy",
                                               "child.OnDisable", "child.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world.world().objectCount(), 0u);
}

namespace {
// Moves its object's child to the root while being destroyed.
class Rescuer : public Component {
public:
    Transform* child = nullptr;
    // Runs in the middle of the teardown, so it works only if the children are gathered after the
    // parent's OnDestroy. The pointer must have been set by then.
    void OnDestroy() override { child->SetParent(nullptr); }
};
} // namespace

TEST_F(LifecycleTest, ChildMovedOutBeforeTeardownSurvives) {
    GameObject& parent = world.Create("parent");
    GameObject& moved = world.Create("moved", &parent.transform());
    GameObject& rescued = world.Create("rescued", &parent.transform());
    GameObject& lost = world.Create("lost", &parent.transform());
    parent.AddComponent<Rescuer>().child = &rescued.transform();
    Ref<GameObject> movedRef(moved), rescuedRef(rescued), lostRef(lost);

    Object::Destroy(parent);
    // Happens after Destroy but before the teardown, so the object has left the hierarchy by the
    // time that is walked.
    moved.transform().SetParent(nullptr);
    world.Frames(1);
    EXPECT_TRUE(movedRef);
    EXPECT_TRUE(rescuedRef);
    EXPECT_FALSE(lostRef);
    // The two survivors are "moved" and "rescued".
    EXPECT_EQ(world.world().objectCount(), 2u);
}

TEST_F(LifecycleTest, DestroyedComponentStopsAtOnceAndLeavesItsObject) {
    GameObject& object = world.Create("object");
    auto& probe = object.AddComponent<Probe>("p");
    world.Frames(1);
    calls.clear();
    Ref<Probe> ref(probe);
    Object::Destroy(probe);
    EXPECT_FALSE(ref);
    world.Frames(1);
    // No Update is in the list, so the component stopped before the frame's update phase even
    // though its teardown came later.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, LookupsFollowTheHierarchy) {
    GameObject& root = world.Create("root");
    auto& rootProbe = root.AddComponent<Probe>("root");
    GameObject& middle = world.Create("middle", &root.transform());
    GameObject& leaf = world.Create("leaf", &middle.transform());
    auto& leafProbe = leaf.AddComponent<Probe>("leaf");
    leafProbe.SetEnabled(false);

    // The search starts at the object itself and does not skip disabled components.
    EXPECT_EQ(leaf.GetComponentInParent<Probe>(), &leafProbe) << "own object first, disabled found";
    EXPECT_EQ(middle.GetComponentInParent<Probe>(), &rootProbe);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &rootProbe);
    EXPECT_EQ(middle.GetComponentInChildren<Probe>(), &leafProbe);
    leaf.SetActive(false);
    // An inactive object hides its components from this search, unlike a merely disabled
    // component, which was found above. Passing true includes inactive objects.
    EXPECT_EQ(middle.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(middle.GetComponentInChildren<Probe>(true), &leafProbe);
    std::vector<Probe*> all;
    root.GetComponentsInChildren<Probe>(all, true);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(world.world().FindFirstObjectOfType<Probe>(), &rootProbe);
}
