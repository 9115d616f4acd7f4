#pragma once

#include "engine/core/Component.h"

// Kept on the ragdoll bones of older skins; it holds nothing and does nothing.
class AttachRagdollPartRenderers : public engine::Component {};
