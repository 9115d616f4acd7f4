/*
 * Checks when renderers share a material and when they get a copy of their own, then how a
 * material stores its properties. Reading through sharedMaterial() hands out the common object, so
 * a write there shows on each renderer using it. The first call to material() or materials()
 * replaces what the renderer holds with private copies, and later calls return those. The
 * remaining tests build materials directly and cover lookup by name or id, the properties a shader
 * declares, blending, and the fallback for unknown shader names.
 */
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class MaterialInstancing : public ::testing::Test {
protected:
    // The material pointer is passed on as it is, so two renderers made with the same one really
    // share it. A null pointer leaves the renderer without a material.
    MeshRenderer& MakeRenderer(const char* name, MaterialPtr material) {
        return *CreatePrimitive(PrimitiveType::Cube, name, nullptr, std::move(material))
                    .GetComponent<MeshRenderer>();
    }
    testing::TestWorld world;
};

TEST_F(MaterialInstancing, AWriteThroughOneRendererDoesNotReachAnotherSharingTheMaterial) {
    auto shared = Material::Create(ShaderKind::Lit, Color::white);
    MeshRenderer& a = MakeRenderer("A", shared);
    MeshRenderer& b = MakeRenderer("B", shared);

    // This first call makes the copy, and the next line must reach that same copy: a fresh one
    // each time would lose the red colour.
    a.material()->SetColor("_BaseColor", Color::red);
    a.material()->SetFloat("_Smoothness", 0.9f);

    EXPECT_EQ(a.material()->color(), Color::red);
    // Looks at b through sharedMaterial() on purpose, since material() would give b its own copy
    // and spoil the checks below.
    EXPECT_EQ(b.sharedMaterial()->color(), Color::white);
    EXPECT_EQ(shared->color(), Color::white);
    // Setting a float that the Lit shader does not declare adds it to the instance alone; the
    // shared material does not gain the property.
    EXPECT_FALSE(shared->HasProperty("_Smoothness"));
    EXPECT_EQ(b.sharedMaterial(), shared);
    // The instance is made once and then is what the renderer shares.
    EXPECT_EQ(a.material(), a.material());
    EXPECT_EQ(a.sharedMaterial(), a.material());
    EXPECT_TRUE(a.HasOwnMaterial());
    EXPECT_FALSE(b.HasOwnMaterial());
}

TEST_F(MaterialInstancing, SharedMaterialWritesReachEveryUser) {
    auto shared = Material::Create(ShaderKind::Lit, Color::white);
    MeshRenderer& a = MakeRenderer("A", shared);
    MeshRenderer& b = MakeRenderer("B", shared);
    // No copy is made on this path, so the write lands in the object both renderers hold and a
    // still does not own its material.
    a.sharedMaterial()->SetColor(Color::green);
    EXPECT_EQ(b.sharedMaterial()->color(), Color::green);
    EXPECT_FALSE(a.HasOwnMaterial());
}

TEST_F(MaterialInstancing, TheInstanceStartsAsAFullCopy) {
    // The values set here differ from what a new material would have, so a field left out of the
    // copy shows up below.
    auto shared = Material::Create(ShaderKind::Dissolve, Color(0.2f, 0.4f, 0.6f, 0.8f));
    auto texture = Texture::Create(4, 4);
    shared->SetTexture("_BaseMap", texture);
    shared->SetTextureScale("_BaseMap", Vector2(3, 2));
    shared->SetFloat("_Dissolve", 0.3f);
    shared->EnableKeyword("_EMISSION");
    MeshRenderer& a = MakeRenderer("A", shared);

    const MaterialPtr& own = a.material();
    // Stops the test if no copy was made, because the checks that follow would then compare the
    // shared material with itself.
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->shader(), ShaderKind::Dissolve);
    EXPECT_EQ(own->color(), Color(0.2f, 0.4f, 0.6f, 0.8f));
    // The copy refers to the same texture object; copying a material does not duplicate its
    // textures.
    EXPECT_EQ(own->GetTexture("_BaseMap"), texture);
    EXPECT_EQ(own->GetTextureScale("_BaseMap"), Vector2(3, 2));
    EXPECT_FLOAT_EQ(own->GetFloat("_Dissolve"), 0.3f);
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(own->renderQueue(), shared->renderQueue());
}

TEST_F(MaterialInstancing, MaterialsCopiesEverySlotAndSetMaterialsMakesThemOwn) {
    auto m0 = Material::Create(ShaderKind::Lit, Color::red);
    auto m1 = Material::Create(ShaderKind::Lit, Color::blue);
    MeshRenderer& a = MakeRenderer("A", nullptr);
    a.SetSharedMaterials({m0, m1});
    // A single call gives each slot its own copy, not just the first, and keeps the slot order:
    // the blue material is still at index 1.
    const auto& own = a.materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], m0);
    EXPECT_NE(own[1], m1);
    EXPECT_EQ(own[1]->color(), Color::blue);

    auto given = Material::Create(ShaderKind::Unlit);
    a.SetMaterials({given});
    // A material handed over through SetMaterials already counts as the renderer's own, so
    // material() returns that very object and makes no copy. The list is replaced as a whole,
    // which takes the count from two to one.
    EXPECT_EQ(a.material(), given);
    EXPECT_EQ(a.materialCount(), 1);
}

TEST_F(MaterialInstancing, ARendererWithoutMaterialDrawsTheDefaultAndInstancesIt) {
    MeshRenderer& a = MakeRenderer("A", nullptr);
    EXPECT_EQ(a.sharedMaterial(), Material::Default());
    // The default stands in for each renderer that has no material, so the write must go to a
    // copy. Otherwise one red cube would recolour the others.
    a.material()->SetColor(Color::red);
    EXPECT_EQ(Material::Default()->color(), Color::white);
    EXPECT_EQ(a.sharedMaterial()->color(), Color::red);
}

TEST(MaterialProperties, ValuesRoundTripByNameAndById) {
    // Values are written by name and read by id, or the other way round, to show that both lead to
    // the same entry.
    Material material(ShaderKind::Line);
    material.SetColor("_TintColor", Color(0.1f, 0.2f, 0.3f, 0.4f));
    material.SetFloat("_Dissolve", 0.75f);
    material.SetVector("_Wind", Vector4(1, 2, 3, 4));
    material.SetTextureScale("_MainTex", Vector2(12.5f, 1));
    material.SetTextureOffset("_Noise", Vector2(0.25f, -0.5f));
    auto noise = Texture::Create(2, 2);
    material.SetTexture(Material::PropertyToID("_Noise"), noise);

    EXPECT_EQ(material.GetColor(Material::PropertyToID("_TintColor")), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(material.GetFloat(Material::DissolveId()), 0.75f);
    EXPECT_EQ(material.GetVector("_Wind").z, 3);
    EXPECT_EQ(material.GetTextureScale(Material::MainTexId()), Vector2(12.5f, 1));
    // Only the offset of this texture was set, so its scale must still read (1, 1): the two are
    // independent, and setting one does not disturb the other.
    EXPECT_EQ(material.GetTextureScale("_Noise"), Vector2(1, 1));
    EXPECT_EQ(material.GetTextureOffset("_Noise"), Vector2(0.25f, -0.5f));
    EXPECT_EQ(material.GetTexture("_Noise"), noise);
    // On a Line material the main texture is "_MainTex", so this gives the scale set above under
    // that name.
    EXPECT_EQ(material.mainTextureScale(), Vector2(12.5f, 1));
    // Unknown names read the neutral defaults.
    EXPECT_EQ(material.GetColor("_Nothing"), Color());
    EXPECT_EQ(material.GetFloat("_Nothing"), 0);
    EXPECT_EQ(material.GetTexture("_Nothing"), nullptr);
    EXPECT_EQ(material.GetTextureScale("_Nothing"), Vector2(1, 1));
    EXPECT_EQ(Material::PropertyName(Material::PropertyToID("_Wind")), "_Wind");
}

TEST(MaterialProperties, EachShaderDeclaresItsProperties) {
    // The entries with false matter as much as the others: Lit and Line name their main texture
    // differently, and a property must not be reported for a shader that lacks it.
    struct Case {
        ShaderKind shader;
        const char* property;
        bool declared;
    } cases[] = {
        {ShaderKind::Lit, "_BaseColor", true},       {ShaderKind::Lit, "_BaseMap", true},
        {ShaderKind::Lit, "_MainTex", false},        {ShaderKind::Lit, "_Dissolve", false},
        {ShaderKind::Transparent, "_BaseMap", true}, {ShaderKind::Dissolve, "_Dissolve", true},
        {ShaderKind::Dissolve, "_Noise", true},      {ShaderKind::Line, "_MainTex", true},
        {ShaderKind::Line, "_Noise", true},          {ShaderKind::Line, "_BaseMap", false},
        {ShaderKind::Particles, "_MainTex", true},   {ShaderKind::Unlit, "_EmissionColor", false},
    };
    for (const Case& c : cases) {
        Material material(c.shader);
        EXPECT_EQ(material.HasProperty(c.property), c.declared) << material.shaderName() << " " << c.property;
    }
    EXPECT_EQ(Material(ShaderKind::Dissolve).GetFloat("_Dissolve"), 0);
    EXPECT_EQ(Material(ShaderKind::Lit).color(), Color::white);
}

TEST(MaterialProperties, ShadersSetBlendingAndQueue) {
    EXPECT_FALSE(Material(ShaderKind::Lit).isTransparent());
    EXPECT_TRUE(Material(ShaderKind::Transparent).isTransparent());
    EXPECT_EQ(Material(ShaderKind::Transparent).renderQueue(), 3000);
    EXPECT_EQ(Material(ShaderKind::Dissolve).renderQueue(), 2450);
    Material m(ShaderKind::Particles);
    // Blending can be changed after construction, and an additive material has to count as
    // transparent.
    m.SetBlendMode(BlendMode::Additive);
    EXPECT_EQ(m.blendMode(), BlendMode::Additive);
    EXPECT_TRUE(m.isTransparent());
}

TEST(MaterialProperties, AnUnknownShaderNameFallsBackToLitWithAWarning) {
    // Needed for its log, where the warning is looked up by the unknown name so that a reader can
    // tell which shader was asked for.
    testing::TestWorld world;
    Material material("Toon/Outline");
    EXPECT_EQ(material.shader(), ShaderKind::Lit);
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "Toon/Outline"));
    EXPECT_EQ(Material("Dissolve").shader(), ShaderKind::Dissolve);
}

} // namespace
} // namespace engine
