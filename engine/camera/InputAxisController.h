#pragma once

#include "engine/camera/InputAxis.h"
#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Drives the input axes of the IInputAxisOwner components on its object (and, with
// scanRecursively, below it) from input sources, each through a gain:
//     value += input() * gain * deltaTime   (cancelDeltaTime: without the deltaTime,
//                                            for inputs that are already per frame)
//     value  = input() * gain               (momentary axes)
// Input arrives as functions so that the camera layer needs no input system: the
// input layer installs a default provider (by axis name and hint), or code sets each
// controller's input.
class InputAxisController : public Component {
public:
    struct Controller {
        std::string name;
        AxisHint hint = AxisHint::Default;
        bool enabled = true;
        float gain = 1;
        bool cancelDeltaTime = false;
        std::function<float()> input;
        InputAxis* axis = nullptr; // filled by SynchronizeControllers
    };

    // Makes the input source for a newly found axis (none: the axis gets no input
    // until code sets one).
    using InputProvider = std::function<std::function<float()>(const std::string& axisName, AxisHint hint)>;
    static void SetDefaultInputProvider(InputProvider provider);

    bool scanRecursively = true;
    bool ignoreTimeScale = false;

    std::vector<Controller>& controllers() { return _controllers; }
    Controller* GetController(std::string_view axisName);
    // Sets the input of the named axis; false when no such axis is driven.
    bool SetInput(std::string_view axisName, std::function<float()> input);
    // Finds the owners' axes again; controllers of axes still there keep their settings.
    void SynchronizeControllers();
    void UpdateControllers(float deltaTime);

    void Awake() override { SynchronizeControllers(); }
    void Update() override;

private:
    std::vector<Controller> _controllers;
};

} // namespace engine
