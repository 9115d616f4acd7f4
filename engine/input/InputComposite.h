#pragma once

#include "engine/input/InputControl.h"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// A binding made of parts, each bound to its own controls:
//   "2DVector(mode=1)"   parts up, down, left, right; mode 0 analog (the parts' values),
//                        1 digital normalised (the default: pressed parts, length 1), 2 digital
//   "1DAxis(minValue=-1,maxValue=1,whichSideWins=0)"
//                        parts negative and positive; both held give the middle unless
//                        whichSideWins is 1 (positive) or 2 (negative). The value is the
//                        pressed side's magnitude toward its end, so a wheel that scrolls
//                        by 120 gives 120.
class InputComposite {
public:
    enum class Kind { Vector2D, Axis1D };

    Kind kind() const { return _kind; }
    // Index of the part called `name` (case-insensitive), -1 for a name the composite lacks.
    int PartIndex(std::string_view name) const;
    int partCount() const { return _kind == Kind::Vector2D ? 4 : 2; }
    // The composite's value from its parts' magnitudes (by part index).
    InputValue Evaluate(const std::vector<float>& partMagnitudes, float pressPoint) const;

    // Parses the composite binding's path ("2DVector", "1DAxis(minValue=0)"). An unknown
    // composite or malformed text is logged as a warning naming `context`.
    static std::optional<InputComposite> Parse(std::string_view path, std::string_view context);

private:
    Kind _kind = Kind::Vector2D;
    int _mode = 1;
    float _minValue = -1;
    float _maxValue = 1;
    int _whichSideWins = 0;
};

} // namespace engine
