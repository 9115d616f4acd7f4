/*
 * Picks a random distance between the two limits once, on Awake; an object without a Decal is left
 * alone.
 */
#include "health/DecalPreProcessor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Decal.h"

namespace Korvane {

void DecalPreProcessor::Awake() {
    if (Decal* decal = GetComponent<Decal>())
        decal->SetSurfaceDistance(Random::Range(kMinSurfaceDistance, kMaxSurfaceDistance));
}

} // namespace Korvane
