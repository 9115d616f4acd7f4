/*
 * Lays out the on-screen controls on one overlay canvas and ties them to gamepad, keyboard and
 * mouse control paths, so that a finger enters the game the way a device does. What the character
 * is played with hangs under one group that can be hidden as a whole; the exit button, the scroll
 * control and the blocker are its siblings and outlive that hiding. Build order is part of the
 * layout: the look pad comes before the buttons that lie over it, and the blocker comes last. The
 * stored flag is not read while building, so the caller has to ask for it first.
 */
#include "content/TouchControls.h"

#include "content/UiParts.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Static.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interface/controls/BTSButton.h"
#include "interface/controls/ButtonPress.h"
#include "interface/controls/Controls.h"
#include "interface/controls/ExitButton.h"
#include "interface/controls/HitButtonSettings.h"
#include "interface/controls/InputLock.h"
#include "interface/controls/OnScreen1dStick.h"
#include "interface/controls/OnScreenTrackpad.h"
#include "interface/controls/RedirectTouch.h"
#include "interface/controls/ScrollUI.h"
#include "interface/controls/UIDefaultControls.h"
#include "weapons/ultimates/UltimateButton.h"

#include <string_view>

namespace content {

using namespace engine;

namespace {

// Off unless SetTouchControls is called.
Static<bool> touchWanted{false};

const Color kBase{1, 1, 1, 0.16f};
const Color kKnob{1, 1, 1, 0.55f};
const Color kButton{0.1f, 0.12f, 0.16f, 0.6f};
const Color kCaption{1, 1, 1, 0.95f};

Text& Caption(GameObject& button, std::string_view text, float size) {
    GameObject& label = CreateUIObject("Caption", &button.transform());
    ui::Stretch(label);
    return ui::Write(label, text, size, kCaption);
}

// A round-cornerless square button that holds `control` while a finger is on it.
GameObject& Button(std::string_view name, Transform& parent, Vector2 position, float size,
                   std::string_view caption, std::string_view control) {
    // Anchored to the bottom right corner, so positions have a negative x and a positive y.
    GameObject& button = ui::CentredBox(name, parent, Vector2(1, 0), position, Vector2(size, size));
    ui::Paint(button, kButton, true);
    // The caption scales with the button: a size of 190 gives 41.8, a size of 110 gives 24.2.
    Caption(button, caption, size * 0.22f);
    button.AddComponent<OnScreenButton>().SetControlPath(std::string(control));
    button.AddComponent<ScaleOnPress>();
    return button;
}

void BuildMoveStick(Transform& controls) {
    GameObject& base =
        ui::CentredBox("MoveStick", controls, Vector2(0, 0), Vector2(280, 420), Vector2(240, 240));
    ui::Paint(base, kBase);
    GameObject& knob =
        ui::CentredBox("MoveKnob", base.transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(110, 110));
    ui::Paint(knob, kKnob, true);
    // The stick sits on the knob, which is the part that moves. With a range of 90 the knob's
    // centre stays inside the base's half width of 120, while its rim, 55 further out, reaches 25
    // past the edge.
    auto& stick = knob.AddComponent<OnScreenStick>();
    stick.movementRange = 90;
    stick.SetControlPath("<Gamepad>/leftStick");
}

// The right half of the screen turns the camera; the dot shows the last stroke.
void BuildLookPad(Transform& controls) {
    GameObject& area = CreateUIObject("LookPad", &controls);
    RectTransform& rect = GetRectTransform(area);
    // Anchors from the middle of the bottom edge to the top right corner, with no size added,
    // cover exactly the right half on any screen shape.
    rect.SetAnchors(Vector2(0.5f, 0), Vector2(1, 1));
    rect.SetSizeDelta(Vector2());
    ui::Paint(area, Color(1, 1, 1, 0.03f), true);
    GameObject& dot =
        ui::CentredBox("LookDot", area.transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(36, 36));
    ui::Paint(dot, Color(1, 1, 1, 0.25f));
    auto& pad = dot.AddComponent<OnScreenTrackpad>();
    // A straight line from (0, 0) to (1, 1) leaves the input as it is; bend it to change the feel
    // of the pad.
    pad._curve = AnimationCurve::Linear(0, 0, 1, 1);
    pad.SetControlPath("<VirtualMouse>/delta");
    // The finger lands on the wide area but the pad component lives on the small dot, so down, up
    // and drag are all passed on. Without the up target the pad would not learn that the stroke
    // has ended.
    auto& redirect = area.AddComponent<RedirectTouch>();
    redirect.IPointerDownTargetO = Ref<Component>(&pad);
    redirect.IPointerUpTargetO = Ref<Component>(&pad);
    redirect.IDragTargetO = Ref<Component>(&pad);
}

void BuildButtons(Transform& controls) {
    GameObject& jump =
        Button("JumpButton", controls, Vector2(-170, 170), 190, "Jump", "<Gamepad>/buttonSouth");
    jump.AddComponent<JumpButton>();
    jump.AddComponent<ButtonPress>();

    GameObject& hit = Button("HitButton", controls, Vector2(-390, 130), 150, "Hit", "<Gamepad>/buttonWest");
    GameObject& alt =
        Button("AltHitButton", controls, Vector2(-390, 300), 110, "Alt", "<Gamepad>/buttonNorth");
    auto& face = hit.AddComponent<Korvane::HitButtonSettings>();
    // Button has already made the captions, so the search among the children finds them. The
    // references to the second button are taken before it is hidden below.
    face._image = Ref<Image>(hit.GetComponent<Image>());
    face._text = Ref<Text>(hit.GetComponentInChildren<Text>());
    face._optionalButton = Ref<GameObject>(&alt);
    face._optionalButtonImage = Ref<Image>(alt.GetComponent<Image>());
    face._optionalButtonText = Ref<Text>(alt.GetComponentInChildren<Text>());
    alt.SetActive(false);

    // Shown exactly while an ultimate is current, as the desktop HUD's button is.
    Button("UltimateButton", controls, Vector2(-170, 400), 130, "Ultimate", "<Keyboard>/q")
        .AddComponent<Korvane::UltimateButton>();
    Button("RagdollButton", controls, Vector2(-560, 110), 110, "Ragdoll", "<Keyboard>/z");
    Button("BuildButton", controls, Vector2(-100, 620), 110, "Build", "<Keyboard>/f");
    // Enters build mode with its camera; Build above places the piece chosen there.
    GameObject& buildMode =
        ui::CentredBox("BuildModeButton", controls, Vector2(1, 0), Vector2(-100, 760), Vector2(110, 110));
    // Built by hand instead of through Button because it presses no control path; BTSButton does
    // its work.
    ui::Paint(buildMode, kButton, true);
    Caption(buildMode, "Build mode", 110 * 0.18f);
    buildMode.AddComponent<BTSButton>();
    buildMode.AddComponent<ScaleOnPress>();
}

} // namespace

void SetTouchControls(bool wanted) {
    touchWanted = wanted;
}

bool TouchControlsWanted() {
    return touchWanted.get();
}

void BuildTouchControls() {
    GameObject& root = ui::OverlayCanvas("TouchControls", 20, Vector2(2400, 1080), 1);

    // What the control hand-over hides: everything a finger plays the character with.
    GameObject& controls = CreateUIObject("DefaultControls", &root.transform());
    ui::Stretch(controls);
    controls.AddComponent<UIDefaultControls>();
    BuildLookPad(controls.transform());
    BuildMoveStick(controls.transform());
    BuildButtons(controls.transform());

    // Shown by the titan while it stands, and by the tool gun while it holds a link.
    // Top, right of centre: the corner itself holds the ad offers.
    GameObject& exit = Button("ExitButton", root.transform(), Vector2(), 120, "Exit", "<Keyboard>/j");
    // Button anchors to the bottom right corner, so the exit button is anchored again here: 300
    // right of the middle and 90 below the top edge.
    RectTransform& exitRect = GetRectTransform(exit);
    exitRect.SetAnchors(Vector2(0.5f, 1), Vector2(0.5f, 1));
    exitRect.SetAnchoredPosition(Vector2(300, -90));
    exit.AddComponent<ExitButton>();
    GameObject& scroll = ui::CentredBox("ScrollControl", root.transform(), Vector2(1, 0.5f),
                                        Vector2(-560, 60), Vector2(90, 300));
    ui::Paint(scroll, kBase);
    GameObject& knob =
        ui::CentredBox("ScrollKnob", scroll.transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(90, 90));
    ui::Paint(knob, kKnob, true);
    // The knob travels 100 each way; with its half height of 45 it reaches 145, just inside the
    // track's half height of 150.
    auto& reach = knob.AddComponent<OnScreen1dStick>();
    reach.m_MovementRange = 100;
    reach.SetControlPath("<Gamepad>/rightStick/y");
    scroll.AddComponent<ScrollUI>();

    // Swallows every touch while a lock is held (a popup, a cut-scene).
    GameObject& blocker = CreateUIObject("InputBlocker", &root.transform());
    ui::Stretch(blocker);
    // Almost fully transparent, yet still painted, so that there is an image to take the touches.
    ui::Paint(blocker, Color(0, 0, 0, 0.001f), true);
    blocker.AddComponent<InputLockObject>();
}

} // namespace content
