/*
 * Exercises the highlight components and the material replacers, with a new TestWorld for each
 * test or table row. The highlight tests connect a component to an OutlineHighlight and then watch
 * its target list or its enabled flag, the timed one by stepping simulated seconds. The replacer
 * tests fill renderers with numbered materials from Slots, swap them, and compare slot by slot to
 * see which properties came from the old set and which from the new. Component fields are assigned
 * directly after AddComponent, so they have to be set before the first call that reads them.
 */
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/Texture.h"
#include "foundation/render/ReplaceMaterials.h"
#include "foundation/render/SetupHighlight.h"
#include "foundation/render/TempHighlight.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SetupHighlightTest, FirstInstanceWinsAndOutlinesTargets) {
    testing::TestWorld world;
    // Has to run before a SetupHighlight is added: with an instance present the same call
    // succeeds, even with no targets.
    EXPECT_THROW(SetupHighlight::ClearRenderers(), std::logic_error) << "no instance yet";

    GameObject& first = world.Create("Highlight");
    auto& outline = first.AddComponent<OutlineHighlight>();
    first.AddComponent<SetupHighlight>()._highlight = &outline;
    GameObject& second = world.Create("Second");
    auto& other = second.AddComponent<SetupHighlight>();
    // The later component loses at once: it is already marked destroyed when AddComponent returns,
    // with no frame run in between.
    EXPECT_EQ(SetupHighlight::Instance(), first.GetComponent<SetupHighlight>());
    EXPECT_TRUE(other.IsDestroyed());

    SetupHighlight::ClearRenderers(); // no targets: nothing to do
    auto& a = *CreatePrimitive(PrimitiveType::Cube, "A").GetComponent<MeshRenderer>();
    auto& b = *CreatePrimitive(PrimitiveType::Cube, "B").GetComponent<MeshRenderer>();
    auto& c = *CreatePrimitive(PrimitiveType::Cube, "C").GetComponent<MeshRenderer>();
    SetupHighlight::SetRenderer(a);
    // a is already a target, so naming it again adds nothing and does not move it: the order stays
    // a, b, c rather than b, c, a.
    SetupHighlight::SetRenderers({&b, &c, &a});
    EXPECT_EQ(outline.targets(), (std::vector<Renderer*>{&a, &b, &c}));
    SetupHighlight::ClearRenderers();
    EXPECT_EQ(outline.targetCount(), 0);
}

TEST(TempHighlightTest, RestartKeepsTheOutlineUntilAfterTheLastCall) {
    testing::TestWorld world;
    GameObject& object = world.Create("Highlight");
    auto& outline = object.AddComponent<OutlineHighlight>();
    // Starts disabled so that the first enabled() check proves EnableHighlight switched it on.
    outline.SetEnabled(false);
    auto& temp = object.AddComponent<TempHighlight>();
    temp._highlight = &outline;

    temp.EnableHighlight(2);
    EXPECT_TRUE(outline.enabled());
    world.Seconds(1);
    // The first call would end at 2 s; this one, made at 1 s, moves the end to 3 s. The checks at
    // 2.5 s and 3.1 s lie on either side of that.
    temp.EnableHighlight(2);
    world.Seconds(1.5f); // past the first call's end
    EXPECT_TRUE(outline.enabled()) << "the first wait was stopped";
    world.Seconds(0.6f);
    EXPECT_FALSE(outline.enabled());
}

// A renderer with `count` lit materials, colour i/10 and a texture each.
struct Slots {
    std::vector<MaterialPtr> materials;
    std::vector<std::shared_ptr<Texture>> textures;
    // The shade shifts the red channel so that two sets can be told apart: Slots(3, 0.5f) gives
    // reds 0.5, 0.6 and 0.7, Slots(2) gives 0 and 0.1. Each slot also gets its own texture, so
    // comparing pointers shows which set and which slot a map came from.
    explicit Slots(int count, float shade = 0) {
        for (int i = 0; i < count; ++i) {
            auto material = Material::Create(ShaderKind::Lit, Color(shade + i / 10.0f, 0, 0, 1));
            textures.push_back(Texture::Create(2, 2));
            material->SetTexture("_BaseMap", textures.back());
            materials.push_back(material);
        }
    }
};

TEST(ReplaceMaterialsTest, ReplaceExtCopiesTheBitsAskedFor) {
    struct Case {
        // Bit 1 carries over the old base colour and bit 2 the old base map; 3 carries both and 0
        // neither.
        int bits;
        bool color;
        bool map;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        testing::TestWorld world;
        auto& renderer = *CreatePrimitive(PrimitiveType::Cube).GetComponent<MeshRenderer>();
        // One slot more than the replacement has: the renderer must end with two materials, and
        // the third old one is dropped.
        Slots old(3, 0.5f);
        renderer.SetSharedMaterials(old.materials);
        Slots fresh(2);
        auto& replace = renderer.gameObject().AddComponent<ReplaceMaterials>();
        replace._renderer = &renderer;
        replace._materials = fresh.materials;
        replace.ReplaceExt(c.bits);

        ASSERT_EQ(renderer.materialCount(), 2) << c.bits;
        for (int i = 0; i < 2; ++i) {
            const Material& now = *renderer.sharedMaterials()[static_cast<size_t>(i)];
            // With bits 1, slot 1 must show the old red 0.6 instead of the fresh 0.1, while its
            // map is still the fresh texture.
            EXPECT_EQ(
                now.GetColor("_BaseColor"),
                (c.color ? old.materials : fresh.materials)[static_cast<size_t>(i)]->GetColor("_BaseColor"))
                << "bits " << c.bits << " slot " << i;
            EXPECT_EQ(now.GetTexture("_BaseMap"),
                      (c.map ? old.textures : fresh.textures)[static_cast<size_t>(i)])
                << "bits " << c.bits << " slot " << i;
            // The authored replacement stays as it was for everyone else using it.
            EXPECT_EQ(fresh.materials[static_cast<size_t>(i)]->GetColor("_BaseColor"),
                      Color(i / 10.0f, 0, 0, 1));
            EXPECT_EQ(fresh.materials[static_cast<size_t>(i)]->GetTexture("_BaseMap"),
                      fresh.textures[static_cast<size_t>(i)]);
        }
    }
}

TEST(ReplaceMaterialsTest, ReplaceExtNeedsEnoughOldSlots) {
    testing::TestWorld world;
    auto& renderer = *CreatePrimitive(PrimitiveType::Cube).GetComponent<MeshRenderer>();
    Slots old(1);
    renderer.SetSharedMaterials(old.materials);
    auto& replace = renderer.gameObject().AddComponent<ReplaceMaterials>();
    replace._renderer = &renderer;
    replace._materials = Slots(2).materials;
    // Slot 1 of the replacement has no old counterpart to copy from. The renderer must still hold
    // its old list after the throw, so a failed call leaves no half-replaced state. Replace()
    // reads no old slots, which is why the same set goes through afterwards.
    EXPECT_THROW(replace.ReplaceExt(3), std::out_of_range);
    EXPECT_EQ(renderer.sharedMaterials(), old.materials);
    replace.Replace();
    EXPECT_EQ(renderer.sharedMaterials(), replace._materials);
}

TEST(ReplaceMaterialsTest, SameRenderersReplaceGivesAllAndReplaceExtKeepsSlotCounts) {
    testing::TestWorld world;
    auto& one = *CreatePrimitive(PrimitiveType::Cube, "One").GetComponent<MeshRenderer>();
    auto& two = *CreatePrimitive(PrimitiveType::Cube, "Two").GetComponent<MeshRenderer>();
    Slots oldOne(1, 0.5f), oldTwo(2, 0.7f), fresh(3);
    one.SetSharedMaterials(oldOne.materials);
    two.SetSharedMaterials(oldTwo.materials);
    auto& replace = world.Create("Replace").AddComponent<ReplaceMaterialsSameRenderers>();
    replace._renderers = {&one, &two};
    replace._materials = fresh.materials;

    // Each renderer takes only as many fresh materials as it has slots, one and two out of three.
    // Bits 1 keeps the colour alone, so slot 1 of the second renderer stays at red 0.8 but gets
    // the fresh texture 1.
    replace.ReplaceExt(1);
    ASSERT_EQ(one.materialCount(), 1);
    ASSERT_EQ(two.materialCount(), 2);
    EXPECT_EQ(one.sharedMaterials()[0]->GetColor("_BaseColor"), oldOne.materials[0]->GetColor("_BaseColor"));
    EXPECT_EQ(two.sharedMaterials()[1]->GetColor("_BaseColor"), oldTwo.materials[1]->GetColor("_BaseColor"));
    EXPECT_EQ(two.sharedMaterials()[1]->GetTexture("_BaseMap"), fresh.textures[1]);

    // Replace ignores the old slot counts and assigns the authored materials themselves, so both
    // renderers grow to three slots and compare equal by pointer.
    replace.Replace();
    EXPECT_EQ(one.sharedMaterials(), fresh.materials);
    EXPECT_EQ(two.sharedMaterials(), fresh.materials);
}

} // namespace
} // namespace engine
