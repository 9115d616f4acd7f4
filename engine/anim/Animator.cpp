/*
 * Binds requested bone paths to transforms and passes root motion on. BindBone gives a transform
 * an index in _bones and remembers the answer in _lookup, misses included; slots are not removed,
 * so an index stays usable. Rebind refreshes the transforms behind those indices and raises the
 * binding version. DeliverRootMotion turns a local motion into world deltas, then either calls the
 * enabled components that override OnAnimatorMove or moves the transform itself.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Whether the component's class overrides OnAnimatorMove. The base step is an empty
// inline function, so the override is read from the object's own function table.
bool TakesRootMotion(Component& component) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Step = void (*)(Component*);
    Step actual = (Step)(component.*(&Component::OnAnimatorMove));
    Step base = (Step)(&Component::OnAnimatorMove);
#pragma GCC diagnostic pop
    return actual != base;
}

} // namespace

void Animator::SetRootMotionBone(std::string_view pathOrName) {
    _rootMotionBone = pathOrName;
    _rootBoneIndex = -2;
}

int Animator::rootBoneIndex() {
    // A miss is stored as -1, which differs from -2, so a missing bone is not searched for again
    // until the name is set or Rebind runs.
    if (_rootBoneIndex == -2) _rootBoneIndex = _rootMotionBone.empty() ? -1 : BindBone(_rootMotionBone);
    return _rootBoneIndex;
}

Transform* Animator::rootMotionBone() {
    int index = rootBoneIndex();
    return index >= 0 ? bone(index) : nullptr;
}

Vector3 Animator::pivotPosition() {
    Transform* root = rootMotionBone();
    return root ? root->position() : transform().position();
}

Transform* Animator::bone(int index) const {
    if (index < 0 || index >= boneCount()) return nullptr;
    return _bones[static_cast<size_t>(index)].transform.get();
}

AnimationPlayer* Animator::player() const {
    return gameObject().GetComponent<AnimationPlayer>();
}

Transform* Animator::Resolve(std::string_view path) const {
    if (path.empty()) return nullptr;
    // The exact path wins; failing that, only its last segment is searched for, so "A/B/Hips" can
    // still find a "Hips" elsewhere below.
    if (Transform* found = transform().Find(path)) return found;
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return transform().FindDeep(name);
}

std::string Animator::PathOf(const Transform& bone) const {
    std::string path;
    for (const Transform* node = &bone; node && node != &transform(); node = node->parent()) {
        // Names are put in front while climbing: "Spine" first, then "Hips/Spine". The animator's
        // own transform is left out, so its path is empty.
        path = path.empty() ? node->gameObject().name() : node->gameObject().name() + "/" + path;
    }
    return path;
}

int Animator::BindBone(std::string_view path) {
    std::string key(path);
    auto found = _lookup.find(key);
    if (found != _lookup.end()) return found->second;
    Transform* target = Resolve(path);
    int index = -1;
    if (target) {
        // Different requests can reach the same transform, such as "Root/Hips" and "Hips"; they
        // then share one index and the rest pose of the first binding.
        for (size_t i = 0; i < _bones.size(); ++i) {
            if (_bones[i].transform.get() == target) index = static_cast<int>(i);
        }
        if (index < 0) {
            index = static_cast<int>(_bones.size());
            _bones.push_back(Bone{PathOf(*target), key, Ref<Transform>(target), target->localPosition(),
                                  target->localRotation()});
        }
    }
    _lookup.emplace(std::move(key), index);
    return index;
}

void Animator::Rebind() {
    for (Bone& bone : _bones) {
        Transform* target = Resolve(bone.requested);
        bone.transform = Ref<Transform>(target);
        if (target) bone.path = PathOf(*target);
    }
    // Dropping the misses lets BindBone search for them again; found entries stay, since their
    // slots in _bones have not moved.
    std::erase_if(_lookup, [](const auto& entry) { return entry.second < 0; });
    _rootBoneIndex = -2;
    ++_bindingVersion;
}

void Animator::DeliverRootMotion(const Vector3& localDelta, float yaw) {
    Transform* root = rootMotionBone();
    // The delta is read in the space of the root bone's parent, or in this object's when there is
    // no such bone or parent.
    Transform* space = root && root->parent() ? root->parent() : &transform();
    _deltaPosition = space->TransformVector(localDelta);
    _deltaRotation = Quaternion::AngleAxis(yaw, space->up());

    std::vector<Component*>& takers = _takers;
    takers.clear();
    for (const auto& component : gameObject().components()) {
        if (component->IsDestroyed() || !component->enabled()) continue;
        if (TakesRootMotion(*component)) takers.push_back(component.get());
    }
    if (takers.empty()) {
        Transform& own = transform();
        own.SetPositionAndRotation(own.position() + _deltaPosition, _deltaRotation * own.rotation());
        return;
    }
    // By index: a taker that evaluates the player again refills the list with the same takers.
    Ref<Animator> self(this);
    for (size_t i = 0; i < _takers.size(); ++i) {
        if (!self) return;
        Component* taker = _takers[i];
        if (IsAlive(taker)) GameCode::Call(taker, "OnAnimatorMove", [taker] { taker->OnAnimatorMove(); });
    }
}

} // namespace engine
