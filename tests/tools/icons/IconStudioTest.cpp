/*
 * Tests the icon studio's staging, downsampling and job collection, then checks the icon files the
 * game's items name. The staging and job tests share small templates from RegisterTemplates, and
 * the counter in Wakes shows whether staging ever woke one. The downsampling test works on a
 * texture built by hand and needs no world. The last test reads the real item databases and icon
 * files, so a change of content alone can make it fail.
 */
#include "tools/icons/IconStudio.h"

#include "character/inventory/InventoryDB.h"
#include "content/Content.h"
#include "content/Items.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Counts the wakes of the behaviours on templates built for the studio (there must be none).
class Wakes final : public Behaviour {
public:
    // Static, so it adds up over all instances and outlives a test; a test that reads it must set
    // it to 0 first.
    static inline int count = 0;
    void Awake() override { ++count; }
};

GameObject& Part(GameObject& root, std::string_view name, const Vector3& at, const Vector3& scale,
                 MaterialPtr material) {
    GameObject& part = CreatePrimitive(PrimitiveType::Cube, name, &root.transform(), std::move(material));
    part.transform().SetLocalPosition(at);
    part.transform().SetLocalScale(scale);
    return part;
}

void RegisterTemplates() {
    // Registered templates outlast the test that made them, and more than one test calls this, so
    // a second call in the same process does nothing.
    if (Template::Find("IconStudioTest.Gun")) return;
    // A body, a mirrored copy of it, a part switched off and a see-through one.
    Template::Register("IconStudioTest.Gun", [](GameObject& root) {
        root.AddComponent<Wakes>();
        auto lit = Material::Create(ShaderKind::Lit, Color::gray);
        Part(root, "Body", Vector3(0.5f, 0, 0), Vector3(1, 0.2f, 0.2f), lit);
        // The negative x scale mirrors the cube, which reverses the winding of its triangles. This
        // is the case that FacesOutward is there to catch.
        Part(root, "Mirrored", Vector3(-0.5f, 0, 0), Vector3(-1, 0.2f, 0.2f), lit);
        // Besides adding to the part count, this cube would reach x = 2.5 if it were staged and
        // push the view past the size limit tested below.
        Part(root, "Flash", Vector3(2, 0, 0), Vector3::one, lit).SetActive(false);
        Part(root, "Glow", Vector3(0, 3, 0), Vector3::one,
             Material::Create(ShaderKind::Transparent, Color::white));
    });
    Template::Register("IconStudioTest.Empty", [](GameObject& root) { root.AddComponent<Wakes>(); });
    // Legs from y = 0 to 1 with a body above them, so a job can ask for some parts by name and
    // leave the rest.
    Template::Register("IconStudioTest.Figure", [](GameObject& root) {
        auto lit = Material::Create(ShaderKind::Lit, Color::white);
        Part(root, "LegL", Vector3(-0.1f, 0.5f, 0), Vector3(0.1f, 1, 0.1f), lit);
        Part(root, "LegR", Vector3(0.1f, 0.5f, 0), Vector3(0.1f, 1, 0.1f), lit);
        Part(root, "Body", Vector3(0, 1.4f, 0), Vector3(0.4f, 0.8f, 0.3f), lit);
    });
}

// Outward when the winding's normal agrees with the stored normals (front faces are clockwise).
bool FacesOutward(const Mesh& mesh) {
    // Takes three indices at a time and compares the cross product of two edges with the stored
    // normal of the first corner. One triangle turned inward is enough to fail; a triangle without
    // area gives 0 and passes.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const Vector3& a = mesh.vertices[mesh.triangles[i]];
        const Vector3 face = Vector3::Cross(mesh.vertices[mesh.triangles[i + 1]] - a,
                                            mesh.vertices[mesh.triangles[i + 2]] - a);
        if (Vector3::Dot(face, mesh.normals[mesh.triangles[i]]) < 0) return false;
    }
    return true;
}

TEST(IconStudio, StagesOnlyTheShownSolidMeshesWithoutWakingTheTemplateAndFramesThem) {
    engine::testing::TestWorld world;
    RegisterTemplates();
    // An earlier test in the same process may have left a count.
    Wakes::count = 0;
    tools::IconStudio studio;
    // No fallback and an empty list of part names: the template alone decides what is staged.
    ASSERT_TRUE(
        studio.Stage({"gun", Template::Find("IconStudioTest.Gun"), Quaternion::identity, nullptr, {}}));
    // A frame passes before the count is read, so a wake put off until the next frame would show
    // too.
    world.Frames(1);
    EXPECT_EQ(Wakes::count, 0) << "the template's behaviours never woke";
    // An ASSERT, because the loop below fetches children 0 and 1.
    ASSERT_EQ(studio.stage().childCount(), 2) << "the switched-off and the see-through parts are left out";
    for (int i = 0; i < 2; ++i) {
        auto* part = studio.stage().GetChild(i)->gameObject().GetComponent<MeshRenderer>();
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(FacesOutward(*part->mesh())) << part->gameObject().name() << " keeps its faces outward";
    }
    // The two bars span 2 m: the orthographic view holds them with a small margin.
    EXPECT_TRUE(studio.camera().orthographic());
    // The bars reach from x = -1 to 1. Half of that width is 1, so a size above 1.0 leaves a
    // margin and one below 1.2 keeps it small.
    EXPECT_GT(studio.camera().orthographicSize(), 1.0f);
    EXPECT_LT(studio.camera().orthographicSize(), 1.2f);
    EXPECT_NEAR(studio.camera().transform().position().x, 0, 1e-4f);

    // A look with nothing to draw: nothing staged, one log line, unless a fallback draws.
    const Template* empty = Template::Find("IconStudioTest.Empty");
    EXPECT_FALSE(studio.Stage({"nothing", empty, Quaternion::identity, nullptr, {}}));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "\"nothing\" draws nothing"));
    world.Frames(1);
    // The gun's two parts must be gone as well: a look that draws nothing doesn't leave the former
    // one on the stage.
    EXPECT_EQ(studio.stage().childCount(), 0);
    // The empty template draws nothing, so the fallback is used, and the name list keeps two of
    // the figure's three parts.
    ASSERT_TRUE(studio.Stage(
        {"legs", empty, Quaternion::identity, Template::Find("IconStudioTest.Figure"), {"LegL", "LegR"}}));
    EXPECT_EQ(studio.stage().childCount(), 2) << "only the figure's legs";
    // The empty template carries Wakes too, so this covers all three calls to Stage.
    EXPECT_EQ(Wakes::count, 0);
}

TEST(IconStudio, DownsamplingWeighsColourByCoverage) {
    // With a factor of 2 each block of 2 by 2 pixels becomes one, so 4 by 2 shrinks to 2 by 1.
    Texture source(4, 2, Color32(0, 0, 0, 0));
    // Left block: half red and opaque, half green and clear. Right block: red and blue, opaque.
    source.SetPixel(0, 0, Color32(200, 0, 0, 255));
    source.SetPixel(1, 1, Color32(200, 0, 0, 255));
    source.SetPixel(0, 1, Color32(0, 255, 0, 0));
    source.SetPixel(1, 0, Color32(0, 255, 0, 0));
    for (int y = 0; y < 2; ++y) {
        source.SetPixel(2, y, Color32(200, 0, 0, 255));
        source.SetPixel(3, y, Color32(0, 0, 100, 255));
    }
    auto icon = tools::IconStudio::Downsample(source, 2);
    ASSERT_EQ(icon->width(), 2);
    ASSERT_EQ(icon->height(), 1);
    // Alpha is (255 + 255 + 0 + 0) / 4 = 127.5, rounded to 128. Red is weighed by alpha: 200 * 510
    // / 510 = 200, and the clear green counts for nothing. A plain average would give a darker red
    // mixed with green.
    EXPECT_EQ(icon->GetPixel(0, 0), Color32(200, 0, 0, 128)) << "the clear background lends no colour";
    // All four pixels are opaque, so this is a plain average: red 400 / 4 = 100 and blue 200 / 4 =
    // 50.
    EXPECT_EQ(icon->GetPixel(1, 0), Color32(100, 0, 50, 255));
}

TEST(IconStudio, JobsComeOncePerIconNameAndRecordsWithoutANameOrALookAreLeftOut) {
    engine::testing::TestWorld world;
    RegisterTemplates();
    // One record for each case: a plain weapon, a second one with the same icon name, one without
    // an icon, one without a template, a skin, and an item whose template draws nothing.
    auto db = Korvane::InventoryDB::FromJson(R"({"name": "Test", "items": [
        {"kind": "weapon", "id": "gun", "icon": "gun", "template": "IconStudioTest.Gun"},
        {"kind": "weapon", "id": "gunAgain", "icon": "gun", "template": "IconStudioTest.Gun"},
        {"kind": "weapon", "id": "nameless", "template": "IconStudioTest.Gun"},
        {"kind": "weapon", "id": "lookless", "icon": "lookless"},
        {"kind": "skin", "id": "figure", "icon": "figure", "template": "IconStudioTest.Figure"},
        {"kind": "item", "id": "legs", "icon": "legs", "template": "IconStudioTest.Empty"}]})",
                                             "IconStudioTest.json");
    ASSERT_NE(db, nullptr);
    const auto jobs = tools::CollectIconJobs({db.get()});
    // Six records less the repeated icon, the nameless one and the lookless one leave three, in
    // the order of the records.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].name, "gun");
    EXPECT_EQ(jobs[1].name, "figure");
    EXPECT_EQ(jobs[2].name, "legs");
    EXPECT_EQ(jobs[0].fallback, nullptr);
    // Compares addresses, so the job must hold the registered template itself and not a copy.
    EXPECT_EQ(jobs[2].fallback, Template::Find("IconStudioTest.Figure")) << "legs fall back on the skin";
    EXPECT_FALSE(jobs[0].pose == jobs[1].pose) << "a weapon lies side on, a figure faces the camera";
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "\"nameless\""));
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "\"lookless\""));
}

// The committed icons are the game's: every record that names one has it, at the icon size,
// on a clear background.
TEST(IconStudio, EveryIconTheGamesItemsNameIsInTheData) {
    engine::testing::TestWorld world;
    // Must come before the databases are read below.
    content::RegisterAll();
    int checked = 0;
    for (Korvane::InventoryDB* db : content::ItemDatabases())
        for (const auto& record : db->Items) {
            // A record may do without an icon; only a name with no file behind it is an error.
            if (record->Ico.empty()) continue;
            const auto file = Paths::ResourcesPath() / "icons" / (record->Ico + ".png");
            ASSERT_TRUE(std::filesystem::exists(file)) << file << " (run scripts/icons)";
            auto icon = Texture::Load(file);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->width(), tools::IconStudio::kIconSize) << record->Ico;
            EXPECT_EQ(icon->height(), tools::IconStudio::kIconSize) << record->Ico;
            // The corner pixel stands for the background: an icon drawn on a filled one would have
            // alpha here.
            EXPECT_EQ(icon->GetPixel(0, 0).a, 0) << record->Ico;
            ++checked;
        }
    // Without this the test would pass with no databases or no named icons, since the loops would
    // check nothing.
    EXPECT_GT(checked, 0);
}

} // namespace
