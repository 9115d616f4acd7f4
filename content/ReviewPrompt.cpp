/*
 * Offers to rate the game once the delivery task completes. The completion event builds a canvas
 * in code: a panel with a question, a figure and two buttons, all under one root object. The
 * review manager on a child of that root drives the rest through its delayed calls, first opening
 * the panel and later, after either button, ending the prompt. A SaveDestroy on the root and a
 * check at the start of the build share one saved key, which keeps the offer to a single time.
 */
#include "content/ReviewPrompt.h"

#include "content/UiParts.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/boot/SaveDestroy.h"
#include "interface/popup/InAppReviewManager.h"
#include "interface/popup/RateCollector.h"
#include "interface/popup/TweenShowHideScale.h"
#include "world/triggers/ConsumeTrigger.h"

#include <string_view>

namespace content {

using namespace engine;

namespace {

// Read by BuildReviewPrompt and handed to SaveDestroy as its save id; the two uses must keep the
// same key or the check no longer sees the spent offer.
constexpr const char* kOfferedSaveId = "ReviewPromptOffered";

// A painted box whose centre stands `position` from its parent's.
GameObject& Box(std::string_view name, Transform& parent, Vector2 position, Vector2 size, Color color) {
    GameObject& object = ui::CentredBox(name, parent, Vector2(0.5f, 0.5f), position, size);
    ui::Paint(object, color, true);
    return object;
}

// Closes the prompt; the one-shot is spent once the panel has scaled away.
void Close(Korvane::InAppReviewManager& manager, TweenShowHideScale& panel, SaveDestroy& once, float after) {
    panel.Hide();
    // The delay has to outlast the panel's hiding, since DestroyThis ends the prompt whether or
    // not the panel is still shrinking.
    manager.Invoke("Close", after, [&once] { once.DestroyThis(); });
}

} // namespace

void BuildReviewPrompt() {
    // A key that was never stored reads as 0, so a first run goes on to build the prompt.
    if (Prefs::GetInt(kOfferedSaveId, 0) == 1) return; // offered in an earlier run
    GameObject& root = CreateUIObject("ReviewPrompt");
    // Inactive while SaveDestroy is added, so that its save id is in place before the object goes
    // live.
    root.SetActive(false);
    auto& once = root.AddComponent<SaveDestroy>();
    once._saveId = kOfferedSaveId;
    root.SetActive(true);
    root.AddComponent<Canvas>().sortingOrder = 30;
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = Vector2(1280, 720);
    scaler.matchWidthOrHeight = 0.5f;

    GameObject& panel =
        Box("ReviewPanel", root.transform(), Vector2(), Vector2(460, 280), Color(0.1f, 0.12f, 0.16f, 0.94f));
    auto& scale = panel.AddComponent<TweenShowHideScale>();
    scale._holderGO = Ref<GameObject>(&panel);
    // Offsets count from the panel's centre. The question spans x -130 to 210 and the figure -215
    // to -145, which leaves 15 units between them inside the panel's -230 to 230.
    GameObject& question =
        Box("Question", panel.transform(), Vector2(40, 70), Vector2(340, 80), Color(0, 0, 0, 0));
    ui::FillText(question.transform(), "Enjoying Korvane? Rate it!", 26);
    GameObject& figure = Box("RateCollector", panel.transform(), Vector2(-180, 70), Vector2(70, 90),
                             Color(1, 0.55f, 0.15f, 1));
    auto& character = figure.AddComponent<RateCollector>();

    GameObject& manager = CreateUIObject("InAppReviewManager", &root.transform());
    auto& review = manager.AddComponent<Korvane::InAppReviewManager>();
    review._reviewCanvas = Ref<TweenShowHideScale>(&scale);
    review._rateCollector = Ref<RateCollector>(&character);
    // The request goes out while the prompt is being built, ahead of the ShowReview that only the
    // Rate button calls.
    review.RequestReview();

    GameObject& rate =
        Box("RateButton", panel.transform(), Vector2(105, -70), Vector2(180, 70), Color(0.2f, 0.6f, 0.3f, 1));
    ui::FillText(rate.transform(), "Rate", 26);
    GameObject& later = Box("LaterButton", panel.transform(), Vector2(-105, -70), Vector2(180, 70),
                            Color(0.3f, 0.3f, 0.34f, 1));
    ui::FillText(later.transform(), "Later", 26);
    // Rate waits 1.5 seconds before the one-shot is spent, against 0.5 for Later, which has no
    // review to show.
    rate.AddComponent<Button>().onClick.AddListener(&review, [&review, &scale, &once] {
        review.ShowReview();
        Close(review, scale, once, 1.5f);
    });
    later.AddComponent<Button>().onClick.AddListener(
        &review, [&review, &scale, &once] { Close(review, scale, once, 0.5f); });

    // A moment after the task's own reward shows, the prompt opens and the character waves.
    review.Invoke("Open", 1, [&review, &character] {
        review.OpenReviewCanvas();
        character.SayHello();
    });
}

void OfferReviewOnDelivery() {
    GameObject* task = GameObject::Find("DeliveryTask");
    auto* counter = task ? task->GetComponent<Korvane::ConsumeTrigger>() : nullptr;
    if (!counter) return;
    // Subscribing builds nothing: the saved key is read when the task completes, not when the
    // level is set up.
    counter->OnCompleted.Add(counter, [] { BuildReviewPrompt(); });
}

} // namespace content
