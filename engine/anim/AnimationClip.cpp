/*
 * Holds a clip's bone tracks, float curves and events, samples the tracks at a given time, and
 * converts the clip to and from JSON. Insertion keeps track keys sorted with one key per time, and
 * the binary search used in sampling depends on that order. LoadFile parses a file and hands the
 * result to FromJson, which fills a new clip through the same editing methods that code would
 * call. ToJson writes the tangents, quaternions and length out in full, in a form FromJson reads
 * back.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

template <class Key>
size_t SegmentIndex(const std::vector<Key>& keys, float time) {
    // Index of the last key at or before `time` (keys.size() >= 2, time inside).
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& key) { return t < key.time; });
    // With keys at 0, 1 and 2 and time 1.5, the search stops at index 2 and the result is 1.
    // Callers deal with times at or beyond either end first: an earlier time would wrap below
    // zero, and the last key has no successor to blend with.
    return static_cast<size_t>(it - keys.begin()) - 1;
}

// Keeps the list sorted whatever order the keys arrive in. A key at exactly the same time replaces
// the old one, so no segment has zero length.
template <class Key>
void InsertSorted(std::vector<Key>& keys, const Key& key) {
    auto it = std::lower_bound(keys.begin(), keys.end(), key.time,
                               [](const Key& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == key.time) {
        *it = key;
        return;
    }
    keys.insert(it, key);
}

// Callers rely on this not returning, since they go on to read the value they have just checked.
[[noreturn]] void Fail(std::string_view clip, std::string_view what) {
    throw std::runtime_error(fmt::format("Animation clip \"{}\": {}", clip, what));
}

float Number(const nlohmann::json& value, std::string_view clip, std::string_view field) {
    if (!value.is_number()) Fail(clip, fmt::format("{} must be a number", field));
    float result = value.get<float>();
    // A JSON number is read as a double and may not fit a float: 1e39 would become infinity and
    // spoil every blend that uses it.
    if (!std::isfinite(result)) Fail(clip, fmt::format("{} must be finite", field));
    return result;
}

} // namespace

Vector3 BoneTrack::SamplePosition(float time) const {
    // Zero here only stands for no data; HasPosition tells an empty channel from a bone keyed at
    // the origin.
    if (position.empty()) return Vector3::zero;
    if (time <= position.front().time) return position.front().value;
    if (time >= position.back().time) return position.back().value;
    size_t i = SegmentIndex(position, time);
    const PositionKey& a = position[i];
    const PositionKey& b = position[i + 1];
    // The fraction of the way from a to b: keys at 1 and 3 with time 1.5 give 0.25. The end checks
    // above keep it within 0 .. 1, so the unclamped blend is enough.
    float t = (time - a.time) / (b.time - a.time);
    return Vector3::LerpUnclamped(a.value, b.value, t);
}

Quaternion BoneTrack::SampleRotation(float time) const {
    // As with positions, identity stands for an empty channel, and HasRotation tells the two
    // apart.
    if (rotation.empty()) return Quaternion::identity;
    if (time <= rotation.front().time) return rotation.front().value;
    if (time >= rotation.back().time) return rotation.back().value;
    size_t i = SegmentIndex(rotation, time);
    const RotationKey& a = rotation[i];
    const RotationKey& b = rotation[i + 1];
    float t = (time - a.time) / (b.time - a.time);
    return Quaternion::SlerpUnclamped(a.value, b.value, t);
}

float AnimationClip::length() const {
    // A negative stored length means none was set. The length is then worked out afresh on each
    // call, so it follows later edits: tracks ending at 1.2 and an event at 1.5 give 1.5, and a
    // clip with nothing in it gives 0.
    if (_length >= 0) return _length;
    float last = 0;
    for (const BoneTrack& track : _tracks) {
        // Keys are sorted, so the last one is the latest.
        if (!track.position.empty()) last = std::max(last, track.position.back().time);
        if (!track.rotation.empty()) last = std::max(last, track.rotation.back().time);
    }
    for (const auto& [name, curve] : _curves) {
        if (curve.length() > 0) last = std::max(last, curve.keys().back().time);
    }
    for (const AnimationEvent& event : _events)
        last = std::max(last, event.time);
    return last;
}

void AnimationClip::SetLength(float seconds) {
    // A negative argument becomes 0, not unset. Once this has been called, the length no longer
    // follows the keys.
    _length = std::max(0.0f, seconds);
    ++_version;
}

// Raises the version even when the track exists, because the caller gets a reference it can edit
// through. Edits made later through a kept reference go uncounted, and adding another track may
// move the storage and leave that reference dangling, so fetch it again for each edit.
BoneTrack& AnimationClip::Track(std::string_view path) {
    ++_version;
    for (BoneTrack& track : _tracks) {
        if (track.path == path) return track;
    }
    _tracks.push_back(BoneTrack{std::string(path), {}, {}});
    return _tracks.back();
}

const BoneTrack* AnimationClip::FindTrack(std::string_view path) const {
    for (const BoneTrack& track : _tracks) {
        if (track.path == path) return &track;
    }
    return nullptr;
}

void AnimationClip::AddPositionKey(std::string_view path, float time, const Vector3& value) {
    InsertSorted(Track(path).position, PositionKey{time, value});
}

void AnimationClip::AddRotationKey(std::string_view path, float time, const Quaternion& value) {
    // Normalizing here means keys added this way are unit rotations, whatever the caller passes.
    InsertSorted(Track(path).rotation, RotationKey{time, value.Normalized()});
}

// Works like Track: the version rises on every call, and the reference holds only until another
// curve is added.
AnimationCurve& AnimationClip::Curve(std::string_view name) {
    ++_version;
    for (auto& [curveName, curve] : _curves) {
        if (curveName == name) return curve;
    }
    _curves.emplace_back(std::string(name), AnimationCurve());
    return _curves.back().second;
}

const AnimationCurve* AnimationClip::FindCurve(std::string_view name) const {
    for (const auto& [curveName, curve] : _curves) {
        if (curveName == name) return &curve;
    }
    return nullptr;
}

void AnimationClip::AddEvent(float time, std::string_view name, float floatParameter) {
    // Searching for the first later event puts a new one behind those at the same time: B added at
    // 0.5 after A at 0.5 comes second.
    auto it = std::upper_bound(_events.begin(), _events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(it, AnimationEvent{time, std::string(name), floatParameter});
    ++_version;
}

// Only the name is required; each other section may be absent and leaves the clip's default. The
// name is read first so that later errors can quote it. Any error throws, and the half-built clip
// is dropped with its pointer.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) Fail("?", "a clip must be a JSON object");
    if (!json.contains("name") || !json["name"].is_string()) Fail("?", "\"name\" must be a string");
    std::string name = json["name"].get<std::string>();
    auto clip = Create(name);
    if (json.contains("loop")) {
        if (!json["loop"].is_boolean()) Fail(name, "\"loop\" must be true or false");
        clip->SetLooping(json["loop"].get<bool>());
    }
    if (json.contains("tracks")) {
        const auto& tracks = json["tracks"];
        if (!tracks.is_array()) Fail(name, "\"tracks\" must be an array");
        for (const auto& track : tracks) {
            if (!track.is_object() || !track.contains("path") || !track["path"].is_string())
                Fail(name, "every track needs a \"path\" string");
            std::string path = track["path"].get<std::string>();
            // The reference stays valid through this pass, as no other track is added until the
            // next one. A path listed twice adds its keys to the same track.
            BoneTrack& out = clip->Track(path);
            if (track.contains("position")) {
                if (!track["position"].is_array())
                    Fail(name, fmt::format("{}: \"position\" must be an array", path));
                for (const auto& key : track["position"]) {
                    if (!key.is_array() || key.size() != 4)
                        Fail(name, fmt::format("{}: a position key is [time, x, y, z]", path));
                    float t = Number(key[0], name, "a key time");
                    Vector3 v(Number(key[1], name, "x"), Number(key[2], name, "y"),
                              Number(key[3], name, "z"));
                    // Inserting straight into the list avoids searching for the track again for
                    // each key. Keys may come in any order, and of two at one time the later in
                    // the file wins.
                    InsertSorted(out.position, PositionKey{t, v});
                }
            }
            if (track.contains("rotation")) {
                if (!track["rotation"].is_array())
                    Fail(name, fmt::format("{}: \"rotation\" must be an array", path));
                for (const auto& key : track["rotation"]) {
                    if (!key.is_array() || (key.size() != 4 && key.size() != 5))
                        Fail(name,
                             fmt::format("{}: a rotation key is [time, ex, ey, ez] or [time, x, y, z, w]",
                                         path));
                    float t = Number(key[0], name, "a key time");
                    Quaternion q;
                    // The number of elements picks the form: [0.5, 0, 90, 0] holds Euler angles in
                    // degrees, and [0.5, 0, 0.7071, 0, 0.7071] is the same quarter turn about y as
                    // a quaternion.
                    if (key.size() == 4) {
                        q = Quaternion::Euler(Number(key[1], name, "ex"), Number(key[2], name, "ey"),
                                              Number(key[3], name, "ez"));
                    } else {
                        q = Quaternion(Number(key[1], name, "x"), Number(key[2], name, "y"),
                                       Number(key[3], name, "z"), Number(key[4], name, "w"))
                                .Normalized();
                    }
                    InsertSorted(out.rotation, RotationKey{t, q});
                }
            }
        }
    }
    if (json.contains("curves")) {
        const auto& curves = json["curves"];
        if (!curves.is_object()) Fail(name, "\"curves\" must be an object of name: keys");
        for (const auto& [curveName, keys] : curves.items()) {
            if (!keys.is_array()) Fail(name, fmt::format("curve {} must be an array of keys", curveName));
            AnimationCurve& curve = clip->Curve(curveName);
            std::vector<float> straight; // times of keys given without tangents
            for (const auto& key : keys) {
                if (!key.is_array() || (key.size() != 2 && key.size() != 4))
                    Fail(name, fmt::format("curve {}: a key is [time, value] or [time, value, in, out]",
                                           curveName));
                float t = Number(key[0], name, "a key time");
                float v = Number(key[1], name, "a key value");
                if (key.size() == 4) {
                    curve.AddKey(Keyframe(t, v, Number(key[2], name, "inTangent"),
                                          Number(key[3], name, "outTangent")));
                } else {
                    curve.AddKey(Keyframe(t, v));
                    straight.push_back(t);
                }
            }
            // Keys without tangents take the slopes of their segments: straight lines.
            const auto& sorted = curve.keys();
            // Slopes need both neighbours, so this pass waits until all the curve's keys are in.
            // It rewrites only tangents, and since slopes depend on times and values alone, keys
            // already handled do not affect the rest.
            for (int i = 0; i < curve.length(); ++i) {
                Keyframe k = sorted[static_cast<size_t>(i)];
                // The exact float comparison works because the list holds the very times given to
                // the keys.
                if (std::find(straight.begin(), straight.end(), k.time) == straight.end()) continue;
                auto slope = [&](int a, int b) {
                    const Keyframe& ka = sorted[static_cast<size_t>(a)];
                    const Keyframe& kb = sorted[static_cast<size_t>(b)];
                    return kb.time > ka.time ? (kb.value - ka.value) / (kb.time - ka.time) : 0.0f;
                };
                int last = curve.length() - 1;
                // An end key borrows the slope of its only segment, and a lone key gets 0. For
                // keys (0, 0), (1, 2) and (3, 2), the first gets 2 and 2, the middle 2 in and 0
                // out, and the last 0 and 0.
                float in = i > 0 ? slope(i - 1, i) : (last > 0 ? slope(0, 1) : 0.0f);
                float out = i < last ? slope(i, i + 1) : in;
                // The key keeps its own time, so the order and the indices of the loop stay as
                // they were.
                curve.MoveKey(i, Keyframe(k.time, k.value, in, out));
            }
        }
    }
    if (json.contains("events")) {
        const auto& events = json["events"];
        if (!events.is_array()) Fail(name, "\"events\" must be an array");
        for (const auto& event : events) {
            if (!event.is_object() || !event.contains("time") || !event.contains("name") ||
                !event["name"].is_string())
                Fail(name, "every event needs a \"time\" and a \"name\"");
            float argument =
                event.contains("float") ? Number(event["float"], name, "an event's float") : 0.0f;
            clip->AddEvent(Number(event["time"], name, "an event time"), event["name"].get<std::string>(),
                           argument);
        }
    }
    if (json.contains("length")) {
        float length = Number(json["length"], name, "\"length\"");
        if (length < 0) Fail(name, "\"length\" must not be negative");
        // A given length overrides the one taken from the keys, and may be shorter or longer than
        // the last key's time.
        clip->SetLength(length);
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(fmt::format("Animation clip file not found: {}", file.string()));
    nlohmann::json json;
    try {
        in >> json;
    } catch (const nlohmann::json::exception& e) {
        // Rethrown as a runtime_error, so callers catch one type for a missing file, bad syntax
        // and bad content. Errors from FromJson name the clip, not the file.
        throw std::runtime_error(
            fmt::format("Animation clip file {} is not JSON: {}", file.string(), e.what()));
    }
    return FromJson(json);
}

nlohmann::json AnimationClip::ToJson() const {
    nlohmann::json json;
    json["name"] = _name;
    json["loop"] = _looping;
    // This writes the effective length, so a clip whose length followed its keys has a fixed one
    // after being read back.
    json["length"] = length();
    json["tracks"] = nlohmann::json::array();
    for (const BoneTrack& track : _tracks) {
        nlohmann::json out;
        out["path"] = track.path;
        // An empty channel is left out, and reads back as empty.
        if (!track.position.empty()) {
            out["position"] = nlohmann::json::array();
            for (const PositionKey& key : track.position)
                out["position"].push_back({key.time, key.value.x, key.value.y, key.value.z});
        }
        if (!track.rotation.empty()) {
            out["rotation"] = nlohmann::json::array();
            // Five numbers per key make FromJson take them as a quaternion, avoiding a trip
            // through Euler angles.
            for (const RotationKey& key : track.rotation)
                out["rotation"].push_back({key.time, key.value.x, key.value.y, key.value.z, key.value.w});
        }
        json["tracks"].push_back(std::move(out));
    }
    // Starting from an explicit object matters for a clip without curves: a default JSON value is
    // null, which FromJson would reject.
    json["curves"] = nlohmann::json::object();
    for (const auto& [curveName, curve] : _curves) {
        nlohmann::json keys = nlohmann::json::array();
        for (const Keyframe& key : curve.keys())
            keys.push_back({key.time, key.value, key.inTangent, key.outTangent});
        json["curves"][curveName] = std::move(keys);
    }
    json["events"] = nlohmann::json::array();
    for (const AnimationEvent& event : _events)
        json["events"].push_back(
            {{"time", event.time}, {"name", event.name}, {"float", event.floatParameter}});
    return json;
}

} // namespace engine
