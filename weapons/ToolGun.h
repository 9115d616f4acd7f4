#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"
#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"
#include "foundation/input/InputProvider.h"
#include "weapons/AbstractWeapon.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class FeedbackPlayer;
class LineRenderer;
class ParticleSystem;
class Rigidbody;
} // namespace engine

namespace Korvane {

// A physics tool: while Hit is held it links the first acceptable rigid body along the aim,
// makes it kinematic, outlines it and carries it at a distance the Scroll action changes;
// obstacles pull that distance in. Letting go drops the body with the speed it was carried
// at. A ragdoll bone links its whole ragdoll. A six-point beam runs from the gun to the body.
class ToolGun : public AbstractWeapon {
public:
    static constexpr float kRange = 200;
    static constexpr float kMinRange = 1;
    static constexpr float kMaxMass = 1000;
    static constexpr int kPlayAreaLayer = 4;
    static constexpr float kDragLerp = 0.1f;
    static constexpr int kFlashFrames = 30;

    Ref<LineRenderer> _lineRenderer;
    Ref<Transform> _rayStart;
    Ref<Transform> _muzzle;
    std::string _grabText;
    Ref<FeedbackPlayer> _linkStartFB;
    Ref<FeedbackPlayer> _linkEndFB;
    std::array<Vector3, 6> _rayPositions{};
    std::array<RaycastHit, 10> _hitResults{};
    Vector3 _deltaPos = Vector3::zero;
    float _lastDt = 0;
    float _linkedRange = 0;
    Ref<Rigidbody> _linkedRB;
    std::vector<Ref<Rigidbody>> _linkedBodies;
    bool _linkSearch = false;
    bool _linkedKinematic = false;
    RoutineHandle _shortLinkRoutine;
    int _mainTexHash = 0;
    int _noiseHash = 0;
    GameControlsRef _gameControls;
    Vector4 Length{1, 1, 1, 1};
    float _mainTextureLength = 0.1f;
    float _noiseTextureLength = 0.1f;
    std::vector<Ref<ParticleSystem>> Effects;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    void HitStart() override;
    void HitEnd() override;
    void CreateLink(Rigidbody& rb, const Vector3& pos);
    void FastLinkToTransform(Transform& t);
    Routine ShortLinkRoutine(Vector3 targetPoint);
    bool isLinked() const { return _linked; }

private:
    void Search();
    void Drag();
    void WriteBeam(const Vector3& body);
    // The linked body went away (destroyed or switched off): the link ends without a drop.
    void EndLostLink();
    bool _linked = false;
    Connection _onBuild;
};

} // namespace Korvane
