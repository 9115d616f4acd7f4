#pragma once

#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

#include <deque>

namespace engine {

// A ribbon left behind by a moving object: while emitting, a point is added each
// time the object moved minVertexDistance from the last one; points older than
// time() seconds (scaled time) fall away. The newest end follows the object.
class TrailRenderer : public Renderer {
public:
    // Starts with its own Line material (unlit, alpha-blended).
    TrailRenderer();
    RendererKind kind() const override { return RendererKind::Trail; }

    float time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    float minVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float value) { _minVertexDistance = value; }
    bool emitting() const { return _emitting; }
    void SetEmitting(bool value) { _emitting = value; }
    // Destroys the object once the trail has faded out after it stopped moving.
    bool autodestruct() const { return _autodestruct; }
    void SetAutodestruct(bool value) { _autodestruct = value; }
    float startWidth() const { return _style.startWidth; }
    void SetStartWidth(float value) { _style.startWidth = value; }
    float endWidth() const { return _style.endWidth; }
    void SetEndWidth(float value) { _style.endWidth = value; }
    const Color& startColor() const { return _style.startColor; }
    void SetStartColor(const Color& value) { _style.startColor = value; }
    const Color& endColor() const { return _style.endColor; }
    void SetEndColor(const Color& value) { _style.endColor = value; }
    LineTextureMode textureMode() const { return _style.textureMode; }
    void SetTextureMode(LineTextureMode mode) { _style.textureMode = mode; }

    // Stored points, oldest first (the object's own position is not among them).
    int positionCount() const { return static_cast<int>(_points.size()); }
    Vector3 GetPosition(int index) const;
    void AddPosition(const Vector3& position);
    void Clear() { _points.clear(); }

    // Ages the points and adds one where the object moved (the render step calls it).
    void Simulate(float deltaTime);
    Bounds bounds() const override;
    // The start width and colour sit at the object, the end values at the oldest point.
    void BuildGeometry(const Vector3& cameraPosition, DynamicGeometry& out) const;

protected:
    void OnRendererEnable() override { _points.clear(); }

private:
    struct Point {
        Vector3 position;
        float age;
    };
    std::deque<Point> _points;
    float _time = 5;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;
    bool _autodestruct = false;
    bool _hadPoints = false;
    RibbonStyle _style{1, 0, Color::white, Color::white.WithAlpha(0), LineTextureMode::Stretch};
};

} // namespace engine
