/*
 * Registers the object templates and the three scene builders by name, and holds the builders that
 * fill each scene. Control passes along by name: the boot scene gives the game scene's name to the
 * analytics object, and the game scene gives its manager the name of the resources scene and the
 * template of the application singletons. Within the game scene the builders run in a fixed order,
 * because later ones take or search for objects that earlier ones made.
 */
#include "content/Content.h"

#include "character/inventory/InventoryController.h"
#include "character/inventory/ItemsUnlocker.h"
#include "content/Ads.h"
#include "content/Bots.h"
#include "content/Building.h"
#include "content/GameSceneManager.h"
#include "content/Hud.h"
#include "content/Picker.h"
#include "content/Items.h"
#include "content/Layers.h"
#include "content/Legs.h"
#include "content/Launchers.h"
#include "content/Level.h"
#include "content/Mech.h"
#include "content/LevelMechanisms.h"
#include "content/Player.h"
#include "content/Props.h"
#include "content/ReviewPrompt.h"
#include "content/Skins.h"
#include "content/Traps.h"
#include "content/Titans.h"
#include "content/Turret.h"
#include "content/TouchControls.h"
#include "content/Sentries.h"
#include "content/ToolGun.h"
#include "content/Weapons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/boot/DisableSleep.h"
#include "foundation/boot/FirstPlayChecker.h"
#include "foundation/data/AnalyticsSender.h"
#include "foundation/data/DataUpdater.h"
#include "interface/ads/AdsInit.h"
#include "interface/hud/DarkCanvas.h"

namespace content {

using namespace engine;

namespace {

// The application singletons, made once per run by the game scene manager.
void BuildAppInitializer(GameObject& root) {
    // GameSceneManager looks for a live ItemsUnlocker before it instantiates this template, so
    // this component is also the sign that the singletons already exist.
    root.AddComponent<Korvane::ItemsUnlocker>();
}

// The sheets of one configured document ("parameters", "localization").
std::vector<Korvane::Sheet> SheetsOf(const engine::SheetDocument* document) {
    std::vector<Korvane::Sheet> sheets;
    // A document that is not configured gives an empty list, which the callers accept.
    if (document) {
        for (const auto& sheet : document->sheets)
            sheets.push_back({sheet.name, sheet.id});
    }
    return sheets;
}

// The boot scene: the persistent analytics object, which loads the game scene, and
// the two sheet updaters, which survive that load.
void BuildBootScene() {
    GameObject& analytics = GameObject::Create("AnalyticsSender");
    analytics.AddComponent<Korvane::Network::AnalyticsSender>()._gameSceneName = kGameScene;

    const engine::PlatformConfig& config = engine::Services::Current().config();
    const engine::SheetDocument* parameters = config.Document("parameters");
    auto sheets = SheetsOf(parameters);
    GameObject& updater = GameObject::Create("DataUpdater");
    auto& data = updater.AddComponent<DataUpdater>();
    data.TableId = parameters ? parameters->document : "";
    // Sheets are taken by position, not by name: the first holds the parameters, the second the
    // offers. With a single configured sheet, only the offers fall back to the built-in name and
    // id.
    data.ParametersSheet = sheets.size() > 0 ? sheets[0] : Korvane::Sheet{"Parameters", 1};
    data.OffersSheet = sheets.size() > 1 ? sheets[1] : Korvane::Sheet{"Offers", 2};

    const engine::SheetDocument* localization = config.Document("localization");
    GameObject& sync = GameObject::Create("LocalizationSync");
    auto& runtime = sync.AddComponent<Korvane::LocalizationSyncRuntime>();
    runtime.TableId = localization ? localization->document : "";
    // Unlike the two sheets above, localization takes the whole configured list and has no
    // fallback entries.
    runtime.Sheets = SheetsOf(localization);

    GameObject& ads = GameObject::Create("AdsInit");
    ads.AddComponent<Korvane::Network::AdsInit>();
    BuildSimulatedAdView();
    BuildVideoPreloader();
}

// The full-screen black the respawn fades through, clear until a fade starts.
void BuildDarkCanvas() {
    GameObject& object = CreateUIObject("DarkCanvas");
    // Kept inactive while it is put together, so that DarkCanvas wakes with its canvas group
    // already set.
    object.SetActive(false);
    auto& canvas = object.AddComponent<Canvas>();
    // Above the build interface at 60 and the build button at 55, so the fade covers both.
    canvas.sortingOrder = 100;
    auto& group = object.AddComponent<CanvasGroup>();
    group.alpha = 0;
    // Alpha 0 only hides the canvas; this is what keeps the invisible sheet from swallowing clicks
    // meant for the interface below.
    group.blocksRaycasts = false;
    GameObject& black = CreateUIObject("Black", &object.transform());
    RectTransform& rect = GetRectTransform(black);
    // Anchors from corner to corner with zero offsets stretch the image over the whole canvas at
    // any screen size.
    rect.SetAnchors(Vector2::zero, Vector2::one);
    rect.SetOffsetMin(Vector2::zero);
    rect.SetOffsetMax(Vector2::zero);
    auto& image = black.AddComponent<Image>();
    image.color = Color::black;
    image.raycastTarget = false;
    object.AddComponent<DarkCanvas>()._canvasGroup = Ref<CanvasGroup>(&group);
    object.SetActive(true);
}

void BuildGameScene() {
    GameObject& manager = GameObject::Create("GameSceneManager");
    auto& sceneManager = manager.AddComponent<Korvane::GameSceneManager>();
    sceneManager._resourcesSceneName = kResourcesScene;
    // Found by name, so RegisterAll must have run first; with a null template the manager logs an
    // error and makes no singletons.
    sceneManager._appInitializers = Template::Find(kAppInitializer);
    GameObject& startup = GameObject::Create("Startup");
    startup.AddComponent<FirstPlayChecker>();
    startup.AddComponent<DisableSleep>();

    // The item registry wakes before the player, which asks it for the stored skin.
    GameObject& registry = GameObject::Create("InventoryController");
    // Inactive until the databases and the default weapon are in place, so its Awake sees them
    // all.
    registry.SetActive(false);
    auto& inventory = registry.AddComponent<Korvane::InventoryController>();
    for (Korvane::InventoryDB* db : ItemDatabases())
        inventory._collections.emplace_back(db);
    inventory._defaultWeapon = Template::Find(kGrabHandTemplate);
    registry.SetActive(true);

    BuildLevel();
    BuildFoundationPad();
    GameObject& player = BuildPlayer();
    BuildLevelMechanisms();
    BuildTraps();
    BuildTurret();
    BuildSentries();
    BuildBots();
    BuildMech();
    BuildTitans();
    BuildHud(player);
    BuildPicker();
    // Has to follow the player and the picker: it searches the world for the view's aim target and
    // the inventory panel. Run earlier, it would make a bare aim object of its own and leave the
    // panel reference unset.
    BuildBuildingTool();
    BuildPopup();
    BuildDarkCanvas();
    BuildAdBreak();
    BuildRewardOffers();
    OfferReviewOnDelivery();
    if (TouchControlsWanted()) BuildTouchControls();
}

// The look shared by every view of the game: sky and ambient light.
void BuildResourcesScene() {
    // These settings belong to the world's render system, not to an object, so this builder
    // creates nothing in its scene.
    RenderSettings& look = World::Current().System<RenderSystem>().settings();
    look.skyColor = Color(0.55f, 0.7f, 0.88f, 1);
    look.ambientLight = Color(0.42f, 0.42f, 0.45f, 1);
}

} // namespace

// Must run before the first scene is opened, since scenes and templates are looked up by the names
// given here.
void RegisterAll() {
    SetUpLayers();
    RegisterSkins();
    RegisterProps();
    RegisterLegs();
    RegisterWeapons();
    RegisterToolGun();
    RegisterBots();
    RegisterLaunchers();
    RegisterBuilding();
    RegisterTraps();
    Template::Register(kAppInitializer, BuildAppInitializer);
    SceneRegistry::Register(kBootScene, BuildBootScene);
    SceneRegistry::Register(kGameScene, BuildGameScene);
    SceneRegistry::Register(kResourcesScene, BuildResourcesScene);
}

} // namespace content
