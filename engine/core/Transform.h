#pragma once

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform;

// Hears of every change of a transform's world pose: its own move or an ancestor's. The
// physics layer watches the transforms of its bodies and colliders, so that a step looks
// at what game code moved instead of comparing the versions of every body. A handler must
// not move transforms or add and remove watches. A watch lets go of its transform when
// either goes away.
class TransformWatch {
public:
    virtual void OnTransformChanged() = 0;
    Transform* watched() const { return _watched; }

protected:
    TransformWatch() = default;
    ~TransformWatch();
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;

private:
    friend class Transform;
    TransformWatch* _nextWatch = nullptr;
    Transform* _watched = nullptr;
};

// Position, rotation and scale of an object, relative to its parent.
// World values are cached and refreshed when this node or an ancestor moves.
class Transform final : public Component {
public:
    Transform() = default;

    Vector3 position() const {
        if (_dirty) RefreshWorld();
        return _worldPosition;
    }
    void SetPosition(const Vector3& value);
    Quaternion rotation() const {
        if (_dirty) RefreshWorld();
        return _worldRotation;
    }
    void SetRotation(const Quaternion& value);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    Vector3 lossyScale() const;

    const Vector3& localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& value);
    const Quaternion& localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& value);
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    const Vector3& localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& value);
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }
    void SetUp(const Vector3& direction) { SetRotation(Quaternion::FromToRotation(Vector3::up, direction)); }

    Matrix4x4 localToWorldMatrix() const {
        if (_matrixDirty) RefreshMatrix();
        return _localToWorld;
    }
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // Direction: rotation only.
    Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const {
        return Quaternion::Inverse(rotation()) * direction;
    }
    // Vector: rotation and scale.
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const { return _parent; }
    // Moves this node under `parent` (nullptr: to the root of its scene). With
    // worldPositionStays the world pose is kept, otherwise the local pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return _children; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    // Depth-first search of every descendant by name.
    Transform* FindDeep(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // Grows whenever this node's world pose may have changed (own or an ancestor's
    // change). The physics layer uses it to tell a teleport from its own writes.
    uint32_t changeVersion() const { return _version; }
    // Grows whenever any transform of any world moves to another parent: for lists of
    // what lies under a node, kept while nothing moved between nodes.
    static uint64_t hierarchyEpoch() { return s_hierarchyEpoch; }

    // Watches (a watch follows one transform at a time; adding it here takes it off the
    // one it followed).
    void AddWatch(TransformWatch& watch);
    void RemoveWatch(TransformWatch& watch);
    // The world pose set without telling this node's own watches (its descendants' still
    // hear): for the physics layer writing back poses it simulated itself.
    void SetPositionAndRotationUnwatched(const Vector3& position, const Quaternion& rotation);

    ~Transform() override;

private:
    friend class World;
    friend class GameObject;
    void MarkDirty(bool tellOwnWatches = true);
    // The world pose and the world matrix are worked out when first asked for after a
    // change, each on its own: a bone whose pose alone is read (the physics layer's) makes
    // no matrix, though its parents make theirs.
    void RefreshWorld() const;
    void RefreshMatrix() const;
    void RemoveFromParentList();

    Vector3 _localPosition = Vector3::zero;
    Quaternion _localRotation = Quaternion::identity;
    Vector3 _localScale = Vector3::one;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    static inline uint64_t s_hierarchyEpoch = 1;

    mutable bool _dirty = true;       // _worldPosition and _worldRotation are stale
    mutable bool _matrixDirty = true; // _localToWorld is stale
    mutable Vector3 _worldPosition;
    mutable Quaternion _worldRotation;
    mutable Matrix4x4 _localToWorld;
    uint32_t _version = 0;
    TransformWatch* _watches = nullptr;
};

} // namespace engine
