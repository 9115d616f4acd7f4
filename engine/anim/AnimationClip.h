#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct PositionKey {
    float time = 0;
    Vector3 value;
};

struct RotationKey {
    float time = 0;
    Quaternion value;
};

// The keyed local pose of one bone. Keys are sorted by time; between two keys the
// position is interpolated linearly and the rotation spherically; before the first
// and after the last key the end values hold. An empty key list leaves that channel
// of the bone alone.
struct BoneTrack {
    // Path of the bone below the animator's object ("Root/Hips/Spine"); a bone that
    // is not found by path is looked up by the last name of the path.
    std::string path;
    std::vector<PositionKey> position;
    std::vector<RotationKey> rotation;

    bool HasPosition() const { return !position.empty(); }
    bool HasRotation() const { return !rotation.empty(); }
    Vector3 SamplePosition(float time) const;
    Quaternion SampleRotation(float time) const;
};

// A named moment of a clip, raised to the player's listeners when playback passes it.
struct AnimationEvent {
    float time = 0;
    std::string name;
    float floatParameter = 0;
};

// Keyed local poses per bone path, named float curves and named events over a length
// of time. Clips are shared (several players and states use one clip); edit a clip
// before it plays.
class AnimationClip {
public:
    explicit AnimationClip(std::string_view name = "Clip") : _name(name) {}
    static std::shared_ptr<AnimationClip> Create(std::string_view name = "Clip") {
        return std::make_shared<AnimationClip>(name);
    }

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }

    // Seconds. Unless set, the time of the last key of any track, curve or event.
    float length() const;
    void SetLength(float seconds);
    bool isLooping() const { return _looping; }
    void SetLooping(bool value) { _looping = value; }

    // The track of `path`, made on first use.
    BoneTrack& Track(std::string_view path);
    const BoneTrack* FindTrack(std::string_view path) const;
    const std::vector<BoneTrack>& tracks() const { return _tracks; }
    void AddPositionKey(std::string_view path, float time, const Vector3& value);
    void AddRotationKey(std::string_view path, float time, const Quaternion& value);
    // Euler angles in degrees, as Quaternion::Euler reads them.
    void AddRotationKey(std::string_view path, float time, const Vector3& euler) {
        AddRotationKey(path, time, Quaternion::Euler(euler));
    }

    // The float curve `name`, made on first use (AnimatedFloat reads these).
    AnimationCurve& Curve(std::string_view name);
    const AnimationCurve* FindCurve(std::string_view name) const;
    const std::vector<std::pair<std::string, AnimationCurve>>& curves() const { return _curves; }

    // Events stay sorted by time (events at the same time keep the order added).
    void AddEvent(float time, std::string_view name, float floatParameter = 0);
    const std::vector<AnimationEvent>& events() const { return _events; }

    // Grows on every edit; states re-resolve their bone bindings when it changes.
    uint64_t version() const { return _version; }

    // The clip file format of docs/data/animation.md. Malformed data throws
    // std::runtime_error naming the clip and the field.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json);
    static std::shared_ptr<AnimationClip> LoadFile(const std::filesystem::path& file);
    nlohmann::json ToJson() const;

private:
    std::string _name;
    float _length = -1;
    bool _looping = false;
    std::vector<BoneTrack> _tracks;
    std::vector<std::pair<std::string, AnimationCurve>> _curves;
    std::vector<AnimationEvent> _events;
    uint64_t _version = 1;
};

using ClipPtr = std::shared_ptr<AnimationClip>;

} // namespace engine
