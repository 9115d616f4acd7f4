#pragma once

#include <string>

namespace engine {

// How the values of the two touching surfaces combine. When the two colliders ask for
// different modes, the later one in this list wins (Maximum over Multiply over Minimum
// over Average).
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Surface properties of a collider, shared by every collider that uses it. A contact
// reads them when it starts; edits apply to contacts that start afterwards.
struct PhysicMaterial {
    std::string name;
    // The friction of sliding surfaces. The solver uses one coefficient for both sliding
    // and resting contacts: this one.
    float dynamicFriction = 0.6f;
    // Carried for content; see dynamicFriction.
    float staticFriction = 0.6f;
    // 0 = no bounce, 1 = no energy lost.
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
        PhysicMaterialCombine mode = modeA > modeB ? modeA : modeB;
        switch (mode) {
        case PhysicMaterialCombine::Minimum:
            return a < b ? a : b;
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return a > b ? a : b;
        case PhysicMaterialCombine::Average:
            break;
        }
        return (a + b) * 0.5f;
    }
};

} // namespace engine
