#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Template;
class Texture;
class Transform;
} // namespace engine

namespace Korvane {
class InventoryDB;
}

namespace tools {

// One icon to draw: the file name its records ask for (icons/<name>.png) and the template
// its look is built from.
struct IconJob {
    std::string name;
    const engine::Template* look = nullptr;
    // How the look is turned toward the studio camera.
    engine::Quaternion pose;
    // Drawn when the look has no mesh of its own (legs that are the skin's own): only the parts
    // of this template named in `fallbackParts`.
    const engine::Template* fallback = nullptr;
    std::vector<std::string> fallbackParts;
};

// Every record of the item databases that carries an icon name and a template, once per
// name, posed for its kind: weapons side on with the muzzle to the right, skins and legs facing
// the camera three-quarter on, props seen from a little above. Legs without a mesh of their own
// fall back to the first skin's legs. Records without a name or a template are left out with a
// log line.
std::vector<IconJob> CollectIconJobs(const std::vector<Korvane::InventoryDB*>& databases);

// A small photo studio in the current world: a template's visible meshes copied into a stage
// (none of its behaviours ever wake), an orthographic camera framing them tightly and a key
// light from the upper left, drawn into a render texture on a transparent background. The
// picture is drawn larger than the icon and scaled down, which smooths its edges.
class IconStudio {
public:
    // Icons of size x size pixels, drawn at `oversample` times that.
    explicit IconStudio(int size = kIconSize, int oversample = 4);
    ~IconStudio();
    IconStudio(const IconStudio&) = delete;
    IconStudio& operator=(const IconStudio&) = delete;

    // The side of an item icon: the quick bar shows it at 0.65 of this, which fills its slot's
    // icon box.
    static constexpr int kIconSize = 80;

    // Puts the job's look on the stage in place of the last one and frames it. False (with a
    // log line) when the template draws nothing.
    bool Stage(const IconJob& job);
    // After a frame was drawn with the window: the staged look's icon, or nullptr when no
    // frame could be read back.
    std::shared_ptr<engine::Texture> Capture() const;
    // Clears the stage.
    void Clear();

    // Box-filters premultiplied colour down by `factor` (alpha-weighted, so the transparent
    // background lends the edges no colour).
    static std::shared_ptr<engine::Texture> Downsample(const engine::Texture& source, int factor);

    engine::Camera& camera() const { return *_camera; }
    // What is on the stage: one object per copied mesh.
    engine::Transform& stage() const;

private:
    // Copies the look's visible meshes (only the named parts, when any are named) onto the stage
    // and grows `frame` round them (`any` tells whether it holds a point yet).
    void Copy(const engine::Template& look, const engine::Quaternion& pose,
              const std::vector<std::string>& parts, engine::Bounds& frame, bool& any);

    int _size;
    int _oversample;
    std::shared_ptr<engine::RenderTexture> _target;
    engine::Ref<engine::GameObject> _root;
    engine::Ref<engine::GameObject> _stage;
    engine::Ref<engine::Camera> _camera;
};

} // namespace tools
