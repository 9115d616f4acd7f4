/*
 * Builds the overlay canvas for one player rig and binds its widgets to the rig's components. The
 * health and armor widgets hold a reference to the component they show, so nothing here copies a
 * number or runs per frame. Widgets whose component is absent are left out, while the panel and
 * the energy dial are built regardless.
 */
#include "content/Hud.h"

#include "content/TouchControls.h"
#include "content/UiParts.h"
#include "content/Ultimates.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "health/Health.h"
#include "health/HealthWithArmor.h"
#include "interface/hud/values/JumpEnergyIndicator.h"
#include "interface/hud/values/PublicValueDrawer.h"

namespace content {

using namespace engine;
using namespace ui;

namespace {

const Color kPanel{0.06f, 0.08f, 0.11f, 0.72f};
const Color kHealthColor{0.93f, 0.3f, 0.24f, 1};
const Color kArmorColor{0.45f, 0.72f, 0.98f, 1};
const Color kEnergyColor{0.98f, 0.72f, 0.2f, 0.9f};

// A labelled number bound to a published value.
void ValueRow(Transform& parent, std::string_view caption, Vector2 position, Component* source, Color color) {
    GameObject& name = Box("Caption", parent, Vector2(0, 0), position, Vector2(70, 22));
    Write(name, caption, 15, color, TextAnchor::MiddleLeft);
    // The value box starts 52 to the right of the caption's start, inside the caption's 70, so
    // captions have to stay short. With HP at 12 the value spans 64 to 124 and clears the Armor
    // caption at 130.
    GameObject& valueObject = Box("Value", parent, Vector2(0, 0), position + Vector2(52, 0), Vector2(60, 22));
    // Kept inactive until both references are set, so that the drawer does not wake without its
    // text and source.
    valueObject.SetActive(false);
    Text& value = Write(valueObject, "0", 17, Color::white, TextAnchor::MiddleLeft);
    auto& drawer = valueObject.AddComponent<PublicValueDrawer>();
    drawer._textField = Ref<Text>(&value);
    drawer._publicValue = Ref<Component>(source);
    valueObject.SetActive(true);
}

} // namespace

void BuildHud(GameObject& playerRig) {
    GameObject& root = OverlayCanvas("Hud", 10);

    auto* health = playerRig.GetComponent<Korvane::Health>();
    GameObject& panel = Box("Vitals", root.transform(), Vector2(0, 0), Vector2(16, 16), Vector2(260, 74));
    Paint(panel, kPanel);
    if (health) {
        GameObject& track =
            Box("HealthTrack", panel.transform(), Vector2(0, 0), Vector2(12, 44), Vector2(236, 14));
        Paint(track, Color(0.2f, 0.06f, 0.06f, 0.9f));
        // The fill starts at the full 236 width of the track it lies in.
        GameObject& fillObject =
            Box("HealthFill", track.transform(), Vector2(0, 0), Vector2::zero, Vector2(236, 14));
        // Inactive while the bar is wired, for the same reason as in ValueRow.
        fillObject.SetActive(false);
        Image& fill = Paint(fillObject, kHealthColor);
        auto& bar = fillObject.AddComponent<PublicValueWidthImage>();
        bar._image = Ref<Image>(&fill);
        bar._publicValue = Ref<Component>(health);
        fillObject.SetActive(true);
        ValueRow(panel.transform(), "HP", Vector2(12, 12), health, kHealthColor);
    }
    // Unlike health, which must be on the rig's own object, armor may also sit on a child.
    if (auto* armor = playerRig.GetComponentInChildren<Korvane::Armor>())
        ValueRow(panel.transform(), "Armor", Vector2(130, 12), armor, kArmorColor);

    GameObject& energyObject =
        Box("JumpEnergy", root.transform(), Vector2(0.5f, 0), Vector2(0, 90), Vector2(46, 46));
    Image& energy = Paint(energyObject, kEnergyColor);
    energy.type = Image::Type::Filled;
    energy.fillMethod = Image::FillMethod::Radial360;
    // The indicator lives on the canvas root and reaches the dial through its reference.
    auto& indicator = root.AddComponent<Korvane::JumpEnergyIndicator>();
    indicator._image = Ref<Image>(&energy);
    // The touch layout brings its own Ultimate button: one button per action on the screen.
    if (!TouchControlsWanted()) BuildUltimateButton(root.transform());
}

} // namespace content
