/*
 * Runs the layers of one skeleton and writes their blended pose to its bones. Evaluate steps fades
 * and times, has the states bind their bones, calls ApplyPose, sums the float curves and raises
 * what the step collected, in that order. Binding comes before the pose because it may add bones,
 * and listeners come last so that they see the finished pose and curves. Play calls pass through
 * to a layer, and a held pose can be laid over the result and faded away.
 */
#include "engine/anim/AnimationPlayer.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationPlayer::AnimationPlayer() {
    // With layer 0 made here and no code removing layers, Layer always has one to return.
    _layers.push_back(std::make_unique<AnimationLayer>(*this, 0));
}

AnimationPlayer::~AnimationPlayer() = default;

Animator* AnimationPlayer::animator() const {
    return gameObject().GetComponent<Animator>();
}

void AnimationPlayer::Awake() {
    if (!animator()) gameObject().AddComponent<Animator>();
}

void AnimationPlayer::OnEnable() {
    World::Current().System<AnimationSystem>().Register(*this);
}

void AnimationPlayer::OnDisable() {
    // Tolerates a world that has no AnimationSystem.
    if (auto* system = World::Current().FindSystem<AnimationSystem>()) system->Unregister(*this);
}

void AnimationPlayer::OnDestroy() {
    // Nobody waits forever on a player that is gone.
    for (auto& layer : _layers) {
        // A copy, since whatever a completion wakes may play or move states.
        std::vector<StatePtr> states = layer->states();
        for (auto& state : states)
            state->CompletePlay();
    }
}

AnimationLayer& AnimationPlayer::Layer(int index) {
    // Negative indices mean layer 0. On a new player Layer(3) makes layers 1, 2 and 3; references
    // to existing ones stay valid because the vector holds pointers.
    index = std::max(index, 0);
    while (static_cast<int>(_layers.size()) <= index)
        _layers.push_back(std::make_unique<AnimationLayer>(*this, static_cast<int>(_layers.size())));
    return *_layers[static_cast<size_t>(index)];
}

AnimationState& AnimationPlayer::Play(const ClipPtr& clip, float fadeDuration, FadeMode mode, int layer) {
    return Layer(layer).Play(clip, fadeDuration, mode);
}

AnimationState& AnimationPlayer::Play(const StatePtr& state, float fadeDuration, FadeMode mode, int layer) {
    return Layer(layer).Play(state, fadeDuration, mode);
}

AnimationState& AnimationPlayer::Play(const ClipTransition& transition, int layer) {
    ClipState& state = Layer(layer).GetOrCreateState(transition.clip);
    return Play(state.shared_from_this(), transition, layer);
}

AnimationState& AnimationPlayer::Play(const StatePtr& state, const Transition& settings, int layer) {
    AnimationState& played = Layer(layer).Play(state, settings.fadeDuration, settings.fadeMode);
    // Set before the restart, which works out whether the state is already at its end from the
    // direction of the speed.
    played.SetSpeed(settings.speed);
    // NaN means no start was given, so a state still in the output continues where it is. Restart
    // drops the end callback, so set one on the returned state after Play.
    if (!std::isnan(settings.normalizedStartTime)) played.Restart(settings.normalizedStartTime);
    played.SetEndNormalizedTime(settings.endNormalizedTime);
    return played;
}

void AnimationPlayer::Stop() {
    for (auto& layer : _layers)
        layer->Stop();
}

void AnimationPlayer::Stop(const ClipPtr& clip) {
    for (auto& layer : _layers) {
        if (ClipState* state = layer->FindState(clip.get())) state->Stop();
    }
}

bool AnimationPlayer::IsPlaying(const ClipPtr& clip) const {
    for (auto& layer : _layers) {
        ClipState* state = layer->FindState(clip.get());
        // A state on its way out has target 0 and doesn't count as playing, though it is still
        // visible.
        if (state && state->isPlaying() && state->targetWeight() > 0) return true;
    }
    return false;
}

ClipState* AnimationPlayer::FindState(const ClipPtr& clip, int layer) const {
    // A query doesn't create layers, unlike Layer().
    if (layer < 0 || layer >= layerCount()) return nullptr;
    return _layers[static_cast<size_t>(layer)]->FindState(clip.get());
}

AnimationState* AnimationPlayer::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    return _layers[static_cast<size_t>(layer)]->currentState();
}

int AnimationPlayer::FloatIndex(std::string_view name) {
    for (size_t i = 0; i < _floatNames.size(); ++i) {
        if (_floatNames[i] == name) return static_cast<int>(i);
    }
    // Names are appended and not removed, so an index stays valid for the player's life. The new
    // value reads 0 until the next evaluation fills it.
    _floatNames.emplace_back(name);
    _floatValues.push_back(0);
    return static_cast<int>(_floatNames.size()) - 1;
}

float AnimationPlayer::FloatValue(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _floatValues.size()) return 0;
    return _floatValues[static_cast<size_t>(index)];
}

float AnimationPlayer::GetFloat(std::string_view name) {
    return FloatValue(FloatIndex(name));
}

Event<float>& AnimationPlayer::Events(std::string_view name) {
    auto found = _channels.find(std::string(name));
    if (found != _channels.end()) return *found->second;
    auto& slot = _channels[std::string(name)];
    // The event lives behind a pointer and is not erased, so the returned reference holds while
    // the player exists.
    slot = std::make_unique<Event<float>>();
    return *slot;
}

void AnimationPlayer::FadeFromCurrentPose(float duration) {
    Animator* target = animator();
    if (!target) return;
    const int bones = target->boneCount();
    _heldPosition.assign(static_cast<size_t>(bones), Vector3::zero);
    _heldRotation.assign(static_cast<size_t>(bones), Quaternion::identity);
    _heldInWorld.assign(static_cast<size_t>(bones), 0);
    auto isBone = [&](const Transform* t) {
        for (int b = 0; b < bones; ++b)
            if (target->bone(b) == t) return true;
        return false;
    };
    for (int b = 0; b < bones; ++b) {
        if (Transform* bone = target->bone(b)) {
            // A bone with no bone above it is held in world space; the rest are held relative to
            // their parent and follow it.
            const bool top = !bone->parent() || !isBone(bone->parent());
            _heldInWorld[static_cast<size_t>(b)] = top ? 1 : 0;
            _heldPosition[static_cast<size_t>(b)] = top ? bone->position() : bone->localPosition();
            _heldRotation[static_cast<size_t>(b)] = top ? bone->rotation() : bone->localRotation();
        } else {
            // With no transform to read, the slot holds the rest pose, as a local value.
            _heldPosition[static_cast<size_t>(b)] = target->restPosition(b);
            _heldRotation[static_cast<size_t>(b)] = target->restRotation(b);
        }
    }
    _heldWeight = 1;
    _heldDuration = std::max(0.0f, duration);
    // Keeps the next Evaluate from lowering the weight, whatever its deltaTime. With a duration of
    // 0.5 and steps of 0.1 the weights shown are 1, 0.8, 0.6 and so on; with duration 0 they are
    // 1, then 0.
    _heldFresh = true;
}

void AnimationPlayer::Evaluate(float deltaTime) {
    Animator* target = animator();
    if (!target || IsDestroyed()) return;
    if (_heldWeight > 0 && !_heldFresh)
        _heldWeight = _heldDuration > 0 ? std::max(0.0f, _heldWeight - deltaTime / _heldDuration) : 0.0f;
    _heldFresh = false;

    _batch.clear();
    for (auto& layer : _layers) {
        layer->UpdateFade(deltaTime);
        // A silent layer still advances its states but raises nothing, and neither does a state
        // that is fading out.
        bool raise = layer->weight() > 0 || layer->targetWeight() > 0;
        for (size_t i = 0; i < layer->_states.size(); ++i) {
            AnimationState& state = *layer->_states[i];
            state.UpdateFade(deltaTime);
            state.Advance(deltaTime, _batch, raise && state.targetWeight() > 0);
            state.Resolve(*target);
        }
    }

    ApplyPose(*target);

    // Values are sums over the states, so they start again from zero at each evaluation.
    std::fill(_floatValues.begin(), _floatValues.end(), 0.0f);
    if (!_floatNames.empty()) {
        for (auto& layer : _layers) {
            if (layer->weight() <= 0) continue;
            for (auto& state : layer->_states) {
                if (state->weight() > 0)
                    state->AddCurves(_floatNames, _floatValues, state->weight() * layer->weight());
            }
        }
    }

    if (!_batch.empty()) {
        // Moved to a local because a listener may call Evaluate again, which clears and refills
        // _batch.
        detail::EventBatch batch = std::move(_batch);
        _batch.clear();
        Raise(batch);
    }
}

void AnimationPlayer::ApplyPose(Animator& target) {
    size_t bones = static_cast<size_t>(target.boneCount());
    int root = target.applyRootMotion() ? target.rootBoneIndex() : -1;
    bones = static_cast<size_t>(target.boneCount()); // the root lookup may bind a bone

    target._finalPosition.resize(bones);
    target._finalRotation.resize(bones);
    target._animated.assign(bones, 0);
    // The rest pose is the base below layer 0 and shows wherever the layers' weights don't cover a
    // bone.
    for (size_t b = 0; b < bones; ++b) {
        target._finalPosition[b] = target.restPosition(static_cast<int>(b));
        target._finalRotation[b] = target.restRotation(static_cast<int>(b));
    }
    // Marks bones for states of weight 0 as well, so a bone returns to rest once its state has
    // faded out. Bones no state has a track for stay unmarked and are not written.
    for (auto& layer : _layers) {
        for (auto& state : layer->_states)
            state->MarkBones(target._animated);
    }

    Vector3 rootDelta;
    float rootYaw = 0;
    detail::PoseAccumulator& pose = target._layerPose;
    for (auto& layer : _layers) {
        float layerWeight = layer->weight();
        if (layerWeight <= 0) continue;
        pose.Reset(bones);
        pose.rootBone = root;
        pose.extractRoot = root >= 0;
        bool any = false;
        for (auto& state : layer->_states) {
            if (state->weight() <= 0) continue;
            state->Accumulate(target, pose, state->weight());
            any = true;
        }
        // With nothing to show, the layer leaves the result of those below as it is.
        if (!any) continue;
        const std::vector<uint8_t>& mask = layer->MaskFor(target);
        for (size_t b = 0; b < bones; ++b) {
            if (!mask[b]) continue;
            float pw = pose.positionWeight[b];
            if (pw > 0) {
                Vector3 value = pose.position[b] / pw;
                // Dividing by the weight sum gives the average, and the sum capped at 1 gives its
                // strength. Two states at 0.3 on a full layer blend in at 0.6 and leave 0.4 of
                // what lies below; at 1 and 0.5 the sum of 1.5 is capped and covers it fully.
                float f = layerWeight * std::min(pw, 1.0f);
                target._finalPosition[b] =
                    f >= 1 ? value : Vector3::LerpUnclamped(target._finalPosition[b], value, f);
            }
            float rw = pose.rotationWeight[b];
            if (rw > 0) {
                const Quaternion& value = pose.rotation[b];
                float f = layerWeight * std::min(rw, 1.0f);
                target._finalRotation[b] =
                    f >= 1 ? value : Quaternion::Slerp(target._finalRotation[b], value, f);
            }
        }
        if (root >= 0 && pose.rootWeight > 0 && mask[static_cast<size_t>(root)]) {
            float f = layerWeight * std::min(pose.rootWeight, 1.0f);
            rootDelta = Vector3::LerpUnclamped(rootDelta, pose.rootDelta / pose.rootWeight, f);
            // Same blend as the pose: 10 degrees from below and 20 from this layer at f 0.5 give
            // 15.
            rootYaw = rootYaw + (pose.rootYaw / pose.rootWeight - rootYaw) * f;
        }
    }

    // Laid over the finished blend, so layer masks don't limit the held pose.
    if (_heldWeight > 0) {
        // Bones bound since the pose was taken have no held value.
        const size_t held = std::min(bones, _heldPosition.size());
        for (size_t b = 0; b < held; ++b) {
            Vector3 position = _heldPosition[b];
            Quaternion rotation = _heldRotation[b];
            Transform* bone = target.bone(static_cast<int>(b));
            // Converted at each evaluation, because the parent may have moved since the pose was
            // taken. Without a parent, world and local values are the same.
            if (_heldInWorld[b] && bone && bone->parent()) {
                position = bone->parent()->InverseTransformPoint(position);
                rotation = Quaternion::Inverse(bone->parent()->rotation()) * rotation;
            }
            target._finalPosition[b] =
                Vector3::LerpUnclamped(target._finalPosition[b], position, _heldWeight);
            target._finalRotation[b] = Quaternion::Slerp(target._finalRotation[b], rotation, _heldWeight);
        }
    }

    for (size_t b = 0; b < bones; ++b) {
        if (!target._animated[b]) continue;
        if (Transform* bone = target.bone(static_cast<int>(b)))
            bone->SetLocalPositionAndRotation(target._finalPosition[b], target._finalRotation[b]);
    }

    if (root >= 0) {
        target.DeliverRootMotion(rootDelta, rootYaw);
    } else {
        // Cleared so that a delta from an earlier evaluation isn't read again.
        target._deltaPosition = Vector3::zero;
        target._deltaRotation = Quaternion::identity;
    }
}

void AnimationPlayer::Raise(detail::EventBatch& batch) {
    // Turns false when a listener destroys the player; the loops then stop before touching its
    // members. The batch belongs to the caller, so the completions still go out and no awaiting
    // code is left hanging.
    Ref<AnimationPlayer> self(this);
    for (const AnimationEvent& event : batch.named) {
        if (!self) break;
        onEvent.Invoke(event);
        // Looked up after onEvent, whose listeners may have just made the channel.
        auto found = _channels.find(event.name);
        if (found != _channels.end()) found->second->Invoke(event.floatParameter);
    }
    for (auto& end : batch.ends) {
        if (!self) break;
        end();
    }
    // Awaiting coroutines resume last, once the player has said everything.
    for (Signal& done : batch.completions)
        done.Complete();
}

} // namespace engine
