/*
 * Turns item records into icon pictures in two stages. CollectIconJobs reduces the databases to
 * one job per icon name, with a pose and, for legs, a fallback template. IconStudio then takes the
 * jobs one at a time: Stage bakes the template's visible meshes into world-placed copies under the
 * stage object and fits the camera round them, the caller lets a frame be drawn, and Capture reads
 * the render target back and shrinks it. Capture returns whatever the last drawn frame held, so
 * that order matters. The studio's objects live in the current scene and are held through Refs,
 * which are tested before use because the scene can go first.
 */
#include "tools/icons/IconStudio.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>
#include <typeinfo>

using namespace engine;

namespace tools {

namespace {

// Side on, muzzle to the right, turned a little toward the camera and seen a little from above.
const Quaternion kWeaponPose = Quaternion::Euler(12, 0, 0) * Quaternion::Euler(0, 110, 0);
// Facing the camera, three-quarter on.
const Quaternion kFigurePose = Quaternion::Euler(6, 0, 0) * Quaternion::Euler(0, 205, 0);
// Corner on, seen from above.
const Quaternion kPropPose = Quaternion::Euler(24, 0, 0) * Quaternion::Euler(0, 215, 0);

// The tests go by type, so classes derived from these get the same pose. A record that matches
// none of them is posed as a figure.
Quaternion PoseFor(const Korvane::AbstractItemData& record) {
    if (dynamic_cast<const Korvane::WeaponData*>(&record)) return kWeaponPose;
    if (dynamic_cast<const Korvane::Prop*>(&record) || dynamic_cast<const Korvane::BotData*>(&record))
        return kPropPose;
    return kFigurePose;
}

// True when every object from `object` up to (not including) `root` is active: a part the
// template leaves switched off (a muzzle flash, a spare) is not in the picture.
bool ShownUnder(const GameObject& object, const GameObject& root) {
    // Reads each object's own switch, not its state in the hierarchy: Copy builds the template
    // under a switched-off holder, so a hierarchy test would reject every part. The root's own
    // switch is not looked at.
    for (const Transform* at = &object.transform(); at && &at->gameObject() != &root; at = at->parent())
        if (!at->gameObject().activeSelf()) return false;
    return true;
}

// False for a null material and for shader kinds other than Lit and Unlit; Copy leaves those
// materials out of the picture.
bool Solid(const MaterialPtr& material) {
    return material && (material->shader() == ShaderKind::Lit || material->shader() == ShaderKind::Unlit);
}

// The renderer's mesh moved by `placed` into a mesh of its own (a mirrored part keeps its faces
// outward).
std::shared_ptr<Mesh> Baked(const Mesh& source, const Matrix4x4& placed) {
    auto mesh = Mesh::Create(source.name());
    mesh->vertices.reserve(source.vertices.size());
    for (const Vector3& v : source.vertices)
        mesh->vertices.push_back(placed.MultiplyPoint3x4(v));
    // Normals need the inverse transpose to stay at right angles to a stretched surface. With a
    // scale of (2, 1, 1), the surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1,
    // 1, 0) becomes (0.5, 1, 0): their dot product is still 0.
    const Matrix4x4 normalMatrix = placed.inverse().transpose();
    for (const Vector3& n : source.normals)
        mesh->normals.push_back(normalMatrix.MultiplyVector(n).Normalized());
    mesh->uv = source.uv;
    mesh->colors = source.colors;
    mesh->triangles = source.triangles;
    // A negative determinant means the placement mirrors the mesh, which reverses the winding.
    // Swapping two corners, (0, 1, 2) to (0, 2, 1), turns the faces outward again.
    if (placed.determinant() < 0)
        for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3)
            std::swap(mesh->triangles[i + 1], mesh->triangles[i + 2]);
    // Covers a source with no normals, or with a count that doesn't match its vertices.
    if (mesh->normals.size() != mesh->vertices.size()) mesh->RecalculateNormals();
    mesh->UploadMeshData();
    return mesh;
}

} // namespace

std::vector<IconJob> CollectIconJobs(const std::vector<Korvane::InventoryDB*>& databases) {
    std::vector<IconJob> jobs;
    // Shared by all the databases, so an icon named in two of them is drawn once, from the first
    // usable record.
    std::set<std::string, std::less<>> seen;
    const Template* firstSkin = nullptr;
    std::vector<size_t> legs;
    for (const Korvane::InventoryDB* db : databases) {
        if (!db) continue;
        const std::string& name = db->DBName;
        for (const auto& record : db->Items) {
            if (record->Ico.empty()) {
                Log::Warning(fmt::format("Icons: item \"{}\" of {} names no icon", record->ItemId, name));
                continue;
            }
            if (!record->ItemTemplate) {
                Log::Warning(
                    fmt::format("Icons: item \"{}\" of {} has no template to draw", record->ItemId, name));
                continue;
            }
            // Tested after the template check, so a record with no template doesn't claim the name
            // and a later one can still supply the look.
            if (!seen.insert(record->Ico).second) continue;
            jobs.push_back({record->Ico, record->ItemTemplate, PoseFor(*record), nullptr, {}});
            if (auto* skin = dynamic_cast<const Korvane::SkinData*>(record.get()); skin && !firstSkin)
                firstSkin = skin->ItemTemplate;
            // An exact type match: a dynamic_cast to the base class would accept every record. The
            // index is kept, not a pointer, because push_back may move the jobs.
            if (typeid(*record) == typeid(Korvane::AbstractItemData)) legs.push_back(jobs.size() - 1);
        }
    }
    // Legs with nothing to draw of their own are the skin's own legs.
    for (size_t index : legs) {
        // Done after the loop because the first skin may come later than the legs. With no skin
        // found this stays null and Stage skips the fallback.
        jobs[index].fallback = firstSkin;
        jobs[index].fallbackParts = {"LegL", "LegR"};
    }
    return jobs;
}

IconStudio::IconStudio(int size, int oversample)
    : _size(std::max(1, size)), _oversample(std::max(1, oversample)) {
    // The target is larger than the icon by the oversample factor: size 80 at 4 gives 320 x 320
    // pixels, and Capture averages blocks of 4 x 4 back to 80 x 80.
    _target = RenderTexture::Create(_size * _oversample, _size * _oversample);
    // Parent of the stage, camera and light, so the destructor removes the whole studio by
    // destroying this one object.
    _root = Ref<GameObject>(&GameObject::Create("IconStudio"));
    _stage = Ref<GameObject>(&GameObject::Create("Stage", &_root->transform()));

    GameObject& cameraObject = GameObject::Create("StudioCamera", &_root->transform());
    _camera = Ref<Camera>(&cameraObject.AddComponent<Camera>());
    _camera->SetOrthographic(true);
    _camera->SetClearFlags(CameraClearFlags::SolidColor);
    // Zero alpha marks the pixels nothing was drawn on; Downsample gives them no weight in the
    // colour.
    _camera->SetBackgroundColor(Color(0, 0, 0, 0));
    _camera->SetTargetTexture(_target);
    _camera->SetNearClipPlane(0.01f);
    _camera->SetFarClipPlane(100);

    // The key light from the upper left, over the camera's shoulder.
    GameObject& lightObject = GameObject::Create("KeyLight", &_root->transform());
    lightObject.transform().SetForward(Vector3(0.45f, -0.6f, 0.65f));
    Light& key = lightObject.AddComponent<Light>();
    key.intensity = 1.15f;
}

IconStudio::~IconStudio() {
    // The root is already gone when its scene was unloaded first.
    if (GameObject* root = _root.get()) Object::Destroy(root);
}

Transform& IconStudio::stage() const {
    return _stage->transform();
}

void IconStudio::Clear() {
    if (!_stage) return;
    Transform& stage = _stage->transform();
    // Detaching is what lowers childCount and ends the loop, since Destroy doesn't free the part
    // at once.
    while (stage.childCount() > 0) {
        GameObject& part = stage.GetChild(stage.childCount() - 1)->gameObject();
        // Off at once, so the next frame draws without it; freed with the frame.
        part.SetActive(false);
        part.transform().SetParent(nullptr);
        Object::Destroy(&part);
    }
}

void IconStudio::Copy(const Template& look, const Quaternion& pose, const std::vector<std::string>& parts,
                      Bounds& frame, bool& any) {
    // Built under a switched-off holder: its behaviours never wake, only its meshes are copied.
    GameObject& holder = GameObject::Create("IconHolder");
    holder.SetActive(false);
    GameObject& built = World::Current().Instantiate(look, &holder.transform());
    // Cancels the template root's own placement, so the pose alone decides how the look is turned.
    const Matrix4x4 toRoot = built.transform().worldToLocalMatrix();
    const Matrix4x4 turn = Matrix4x4::Rotate(pose);

    std::vector<Renderer*> renderers;
    // The flag asks for inactive objects too, which everything under the holder is. Parts the
    // template itself switches off are then dropped by ShownUnder.
    built.GetComponentsInChildren<Renderer>(renderers, true);
    for (Renderer* renderer : renderers) {
        if (!renderer->enabled() || !ShownUnder(renderer->gameObject(), built)) continue;
        if (!parts.empty() &&
            std::find(parts.begin(), parts.end(), renderer->gameObject().name()) == parts.end())
            continue;
        const Mesh* mesh = nullptr;
        if (auto* plain = dynamic_cast<MeshRenderer*>(renderer)) mesh = plain->mesh().get();
        // The shared mesh is copied as stored, with no bone deformation applied.
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) mesh = skinned->sharedMesh().get();
        if (!mesh || mesh->vertices.empty()) continue;
        std::vector<MaterialPtr> materials;
        for (const MaterialPtr& material : renderer->sharedMaterials())
            if (Solid(material)) materials.push_back(material);
        if (materials.empty()) continue;
        // Read from right to left: renderer space to world, world to template root, then the turn
        // toward the camera. The vertices come out fully placed, so the new part needs no
        // transform of its own.
        auto baked = Baked(*mesh, turn * toRoot * renderer->transform().localToWorldMatrix());
        GameObject& part = GameObject::Create(renderer->gameObject().name(), &_stage->transform());
        part.AddComponent<MeshRenderer>(baked).SetSharedMaterials(std::move(materials));
        for (const Vector3& v : baked->vertices) {
            // The first vertex starts the box at zero size, so it covers nothing but drawn points.
            // `any` carries over from the look to the fallback, both of which use the same frame.
            if (!any) frame = Bounds(v, Vector3::zero);
            frame.Encapsulate(v);
            any = true;
        }
    }
    holder.transform().SetParent(nullptr);
    Object::Destroy(&holder);
}

// The old look is cleared before anything can fail, so a false return leaves the stage empty.
bool IconStudio::Stage(const IconJob& job) {
    Clear();
    // The studio went with its scene: nothing to draw with.
    if (!job.look || !_stage || !_camera) return false;
    Bounds frame;
    bool any = false;
    Copy(*job.look, job.pose, {}, frame, any);
    if (!any && job.fallback) Copy(*job.fallback, job.pose, job.fallbackParts, frame, any);
    if (!any) {
        Log::Warning(fmt::format("Icons: the template \"{}\" of icon \"{}\" draws nothing; no icon",
                                 job.look->name(), job.name));
        return false;
    }
    // Looking down +Z at the middle of the picture, with a small margin round the widest side.
    const Vector3 centre = frame.center;
    // The larger extent fits both directions because the picture is square. Extents of 0.5 by 0.2
    // give a half height of 0.54.
    const float half = std::max(frame.extents.x, frame.extents.y) * 1.08f;
    // The camera stands 5 units in front of the nearest point, and the far plane set below reaches
    // 5 past the farthest. A look 2 deep lies between 5 and 7, with the far plane at 12.
    _camera->transform().SetPositionAndRotation(Vector3(centre.x, centre.y, frame.min().z - 5),
                                                Quaternion::identity);
    // The floor keeps the view from having zero size when the look is flat along the viewing axis
    // or a single point.
    _camera->SetOrthographicSize(std::max(half, 1e-3f));
    _camera->SetAspect(1);
    _camera->SetFarClipPlane(frame.size().z + 10);
    return true;
}

std::shared_ptr<Texture> IconStudio::Capture() const {
    // Brings the drawn pixels back where GetPixel can read them, so it must come before
    // Downsample.
    if (!_target->ReadBack()) return nullptr;
    return Downsample(*_target, _oversample);
}

std::shared_ptr<Texture> IconStudio::Downsample(const Texture& source, int factor) {
    factor = std::max(1, factor);
    // Whole blocks only: a width of 10 at factor 4 gives 2, and the last two columns are dropped.
    // A source smaller than one block gives a single transparent pixel.
    const int width = source.width() / factor, height = source.height() / factor;
    auto out = Texture::Create(std::max(1, width), std::max(1, height), Color32(0, 0, 0, 0));
    const float count = static_cast<float>(factor * factor);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Colour is summed by alpha and later divided by the alpha sum. Two opaque pixels with
            // red 255 and two transparent ones give r = 510 and a = 2, so red stays 255 while
            // alpha becomes 2 / 4 * 255, rounded to 128.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx) {
                    const Color32 p = source.GetPixel(x * factor + sx, y * factor + sy);
                    const float alpha = p.a / 255.0f;
                    r += p.r * alpha;
                    g += p.g * alpha;
                    b += p.b * alpha;
                    a += alpha;
                }
            // An empty block keeps the transparent colour the texture was created with, and the
            // division by zero is avoided.
            if (a <= 0) continue;
            auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            out->SetPixel(x, y,
                          Color32(channel(r / a), channel(g / a), channel(b / a), channel(a / count * 255)));
        }
    out->Apply();
    return out;
}

} // namespace tools
