#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

enum class LineTextureMode { Stretch, Tile };

// A camera-facing ribbon through a list of points. Width and colour run from the
// start values to the end values along the line. The texture's u runs 0..1 over the
// whole line (Stretch) or one per metre (Tile), multiplied by the material's texture
// scale (lasers set "_MainTex" and "_Noise" tiling to follow their length).
class LineRenderer : public Renderer {
public:
    // Starts with its own Line material (unlit, alpha-blended).
    LineRenderer();
    RendererKind kind() const override { return RendererKind::Line; }

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // New points start at the origin; surplus points are dropped.
    void SetPositionCount(int count);
    // An index outside the line logs an error and reads zero / changes nothing.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, const Vector3& position);
    const std::vector<Vector3>& GetPositions() const { return _positions; }
    void SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }

    // Points are world positions (true) or local to the object's transform.
    bool useWorldSpace() const { return _worldSpace; }
    void SetUseWorldSpace(bool value) { _worldSpace = value; }
    bool loop() const { return _loop; }
    void SetLoop(bool value) { _loop = value; }
    float startWidth() const { return _startWidth; }
    void SetStartWidth(float value) { _startWidth = value; }
    float endWidth() const { return _endWidth; }
    void SetEndWidth(float value) { _endWidth = value; }
    float widthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(float value) { _widthMultiplier = value; }
    const Color& startColor() const { return _startColor; }
    void SetStartColor(const Color& value) { _startColor = value; }
    const Color& endColor() const { return _endColor; }
    void SetEndColor(const Color& value) { _endColor = value; }
    LineTextureMode textureMode() const { return _textureMode; }
    void SetTextureMode(LineTextureMode mode) { _textureMode = mode; }

    // The points in world space.
    void GetWorldPositions(std::vector<Vector3>& out) const;
    Bounds bounds() const override;
    // Appends the ribbon as seen from `cameraPosition`, in world space.
    void BuildGeometry(const Vector3& cameraPosition, DynamicGeometry& out) const;

private:
    std::vector<Vector3> _positions;
    bool _worldSpace = true;
    bool _loop = false;
    float _startWidth = 1;
    float _endWidth = 1;
    float _widthMultiplier = 1;
    Color _startColor = Color::white;
    Color _endColor = Color::white;
    LineTextureMode _textureMode = LineTextureMode::Stretch;
};

struct RibbonStyle {
    float startWidth = 1, endWidth = 1;
    Color startColor = Color::white, endColor = Color::white;
    LineTextureMode textureMode = LineTextureMode::Stretch;
};

// A camera-facing strip through world points (shared by lines and trails).
void BuildRibbon(const std::vector<Vector3>& points, const RibbonStyle& style, const Vector3& cameraPosition,
                 DynamicGeometry& out);

} // namespace engine
