/*
 * Keeps a tree of local poses and derives world poses from them on demand. A pose setter writes
 * local values and calls MarkDirty, which flags the cached pose and matrix of the whole subtree,
 * raises versions and tells the watches. A later read goes through RefreshWorld or RefreshMatrix,
 * which bring the stale parents up to date first. SetParent rewires the tree, optionally solves
 * for the local pose that keeps the world pose, and then notifies the components below. Watches
 * form a linked list threaded through the watch objects themselves, so both sides unlink on
 * destruction.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

// The walk does not stop at a node that is already dirty, since its version and watches must still
// learn of this further change. The flags are set before the watches run, so a handler that reads
// this node's pose gets the new one. Passing false silences this node's watches alone; the
// children are marked with the default.
void Transform::MarkDirty(bool tellOwnWatches) {
    // Every descendant's world pose changes with this one; bump them all so that
    // anyone comparing versions or watching (the physics layer) sees it.
    _dirty = true;
    _matrixDirty = true;
    ++_version;
    if (tellOwnWatches) {
        for (TransformWatch* watch = _watches; watch; watch = watch->_nextWatch)
            watch->OnTransformChanged();
    }
    for (Transform* child : _children)
        child->MarkDirty();
}

TransformWatch::~TransformWatch() {
    if (_watched) _watched->RemoveWatch(*this);
}

Transform::~Transform() {
    // Clears both links of each watch, so that a watch outliving this transform does not call
    // RemoveWatch on a dead object from its own destructor.
    while (_watches) {
        TransformWatch* watch = _watches;
        _watches = watch->_nextWatch;
        watch->_nextWatch = nullptr;
        watch->_watched = nullptr;
    }
}

void Transform::AddWatch(TransformWatch& watch) {
    // Linking the same watch twice would make it point to itself as its successor, and MarkDirty
    // would then loop forever.
    if (watch._watched == this) return;
    if (watch._watched) watch._watched->RemoveWatch(watch);
    watch._watched = this;
    watch._nextWatch = _watches;
    _watches = &watch;
}

void Transform::RemoveWatch(TransformWatch& watch) {
    if (watch._watched != this) return;
    // Walks the addresses of the links rather than the nodes, so removing the head needs no
    // special case.
    for (TransformWatch** link = &_watches; *link; link = &(*link)->_nextWatch) {
        if (*link == &watch) {
            *link = watch._nextWatch;
            break;
        }
    }
    // Cleared after the loop, because unlinking still needs the successor.
    watch._nextWatch = nullptr;
    watch._watched = nullptr;
}

// Solves for the local pose as SetPositionAndRotation does, but marks with false. The version
// still grows, so code that compares versions will notice this write.
void Transform::SetPositionAndRotationUnwatched(const Vector3& position, const Quaternion& rotation) {
    if (_parent) {
        _localPosition = _parent->InverseTransformPoint(position);
        _localRotation = (Quaternion::Inverse(_parent->rotation()) * rotation).Normalized();
    } else {
        _localPosition = position;
        _localRotation = rotation;
    }
    MarkDirty(false);
}

void Transform::RefreshWorld() const {
    if (!_dirty) return;
    if (_parent) {
        // The position needs the parent's matrix, because it carries the scale, while the rotation
        // needs the parent's rotation; the two caches are refreshed separately. With an unrotated
        // parent at (10, 0, 0) scaled by 2, a local (1, 0, 0) lands at (12, 0, 0).
        _parent->RefreshMatrix();
        _parent->RefreshWorld();
        _worldPosition = _parent->_localToWorld.MultiplyPoint3x4(_localPosition);
        _worldRotation = (_parent->_worldRotation * _localRotation).Normalized();
    } else {
        _worldPosition = _localPosition;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

// Recurses up until it meets an ancestor whose matrix is fresh, then multiplies on the way back
// down, parent on the left.
void Transform::RefreshMatrix() const {
    if (!_matrixDirty) return;
    Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    if (_parent) {
        _parent->RefreshMatrix();
        _localToWorld = _parent->_localToWorld * local;
    } else {
        _localToWorld = local;
    }
    _matrixDirty = false;
}

// Multiplies the scales up the chain axis by axis and leaves rotations out, so under a rotated
// parent with uneven scale it is an approximation.
Vector3 Transform::lossyScale() const {
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::SetPosition(const Vector3& value) {
    _localPosition = _parent ? _parent->InverseTransformPoint(value) : value;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& value) {
    // World rotation is parent times local, so local is the inverse of the parent times world.
    // Normalising keeps rounding from building up over repeated sets.
    _localRotation = _parent ? (Quaternion::Inverse(_parent->rotation()) * value).Normalized() : value;
    MarkDirty();
}

// Marks once for both values, so watches hear one change instead of two.
void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    if (_parent) {
        _localPosition = _parent->InverseTransformPoint(position);
        _localRotation = (Quaternion::Inverse(_parent->rotation()) * rotation).Normalized();
    } else {
        _localPosition = position;
        _localRotation = rotation;
    }
    MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& value) {
    _localPosition = value;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& value) {
    _localRotation = value;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& value) {
    _localScale = value;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    _localPosition = position;
    _localRotation = rotation;
    MarkDirty();
}

// The inverse is not cached: each call works it out anew, and so do the inverse point and vector
// conversions and world position sets under a parent.
Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    RefreshMatrix();
    return _localToWorld.MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return worldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    RefreshMatrix();
    return _localToWorld.MultiplyVector(vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return worldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World) {
        SetPosition(position() + translation);
    } else {
        // TransformDirection rotates without scaling, so a Self move of 1 covers one world unit
        // whatever the object's scale.
        SetPosition(position() + TransformDirection(translation));
    }
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the node's own axes; the world case multiplies on
        // the left to turn about the world's.
        SetLocalRotation((_localRotation * turn).Normalized());
    } else {
        SetRotation((turn * rotation()).Normalized());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetLocalRotation((_localRotation * Quaternion::AngleAxis(angle, axis)).Normalized());
    } else {
        SetRotation((Quaternion::AngleAxis(angle, axis) * rotation()).Normalized());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // The offset from the pivot and the orientation get the same turn, so the object keeps the
    // same side toward the pivot.
    SetPositionAndRotation(point + turn * (position() - point), (turn * rotation()).Normalized());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 direction = worldPosition - position();
    // A target closer than 1e-6 gives no usable direction, so the rotation stays as it was.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform& Transform::root() {
    Transform* node = this;
    while (node->_parent)
        node = node->_parent;
    return *node;
}

// Takes the node out of its parent's children or out of the world's roots. Afterwards it belongs
// to neither list, so SetParent attaches it again straight away.
void Transform::RemoveFromParentList() {
    if (_parent) {
        std::erase(_parent->_children, this);
        _parent = nullptr;
    } else {
        gameObject().world().DetachRoot(gameObject());
    }
}

namespace {
void NotifyParentChanged(Transform& node) {
    auto& components = node.gameObject().components();
    // Indexing with a fresh size on each turn tolerates a handler that adds components or
    // children, which could invalidate iterators.
    for (size_t i = 0; i < components.size(); ++i) {
        if (!components[i]->IsDestroyed()) components[i]->OnTransformParentChanged();
    }
    for (size_t i = 0; i < node.children().size(); ++i)
        NotifyParentChanged(*node.children()[i]);
}
} // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A cycle would make the walks up to the root and down through the children endless.
    if (parent == this || (parent && parent->IsChildOf(*this))) {
        Log::Error("A transform cannot become a child of itself or of its own descendant");
        return;
    }
    GameObject& object = gameObject();
    World& world = object.world();
    // The world values must be read before detaching, while the old parent still defines them.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    Scene* scene = object.scene();

    RemoveFromParentList();
    ++s_hierarchyEpoch;
    if (parent) {
        _parent = parent;
        parent->_children.push_back(this);
    } else {
        // A node that becomes a root stays in its own scene; the active scene is used when it has
        // none.
        world.AttachRoot(object, scene ? scene : world.GetActiveScene());
    }
    if (worldPositionStays) {
        if (_parent) {
            _localPosition = _parent->InverseTransformPoint(worldPosition);
            _localRotation = (Quaternion::Inverse(_parent->rotation()) * worldRotation).Normalized();
            Vector3 parentScale = _parent->lossyScale();
            // A world scale of 2 under a parent scale of 4 needs a local 0.5. A parent axis of
            // scale 0 gives 0 instead of a division by zero.
            auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
            _localScale = Vector3(divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                                  divide(worldScale.z, parentScale.z));
        } else {
            _localPosition = worldPosition;
            _localRotation = worldRotation;
            _localScale = worldScale;
        }
    }
    MarkDirty();
    // Runs after the links and the pose are settled, so OnTransformParentChanged handlers see the
    // new hierarchy.
    NotifyParentChanged(*this);
    world.Sync(object);
}

// Descends one name at a time: "arm/hand" picks the child "arm", then "hand" among its children.
// With duplicate names the first sibling wins and the others are not tried, even if the rest of
// the path then fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : node->_children) {
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // The node is still this one only when the path was empty, which counts as not found.
    return const_cast<Transform*>(node == this ? nullptr : node);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* child : _children) {
        // Each child is tested before its own subtree, and that subtree before the next sibling,
        // so a deep match under the first child beats a direct child further on.
        if (child->gameObject().name() == name) return child;
        if (Transform* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this node itself, so a transform counts as a child of itself.
    for (const Transform* node = this; node; node = node->_parent) {
        if (node == &ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (_parent) {
        list = &_parent->_children;
    } else if (Scene* scene = gameObject().scene()) {
        for (GameObject* root : scene->roots())
            roots.push_back(&root->transform());
        list = &roots;
    }
    if (!list) return 0;
    auto found = std::find(list->begin(), list->end(), this);
    return found == list->end() ? 0 : static_cast<int>(found - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        Scene* scene = gameObject().scene();
        if (!scene) return;
        auto& roots = scene->_roots;
        std::erase(roots, &gameObject());
        // Clamped after the removal, so the index counts the other siblings: moving A in [A, B, C]
        // to 5 clamps to 2 and gives [B, C, A].
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, &gameObject());
        return;
    }
    auto& list = _parent->_children;
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (_parent) {
        // The count still includes this node and is one too high once it is removed;
        // SetSiblingIndex clamps it to the end.
        SetSiblingIndex(static_cast<int>(_parent->_children.size()));
    } else if (Scene* scene = gameObject().scene()) {
        SetSiblingIndex(static_cast<int>(scene->roots().size()));
    }
}

void Transform::DetachChildren() {
    // Works on a copy, because each SetParent call removes the child from _children.
    std::vector<Transform*> children = _children;
    for (Transform* child : children)
        child->SetParent(nullptr, true);
}

} // namespace engine
