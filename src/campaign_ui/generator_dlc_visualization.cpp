// The campaign scene: construction, binding, layout and the money shown at the balance.
//
// Sections: repair handler | construction | binding | layout | money
#include "campaign_ui/generator_dlc_visualization.h"

#include <cfloat>

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign_ui/city_builder.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/generator_dlc_visualization_layout.h"
#include "campaign_ui/generator_visualization.h"
#include "campaign_ui/letter_viewer.h"
#include "campaign_ui/part_viewer.h"
#include "campaign_ui/powerline_visualization.h"
#include "campaign_ui/stats_viewer.h"
#include "generator/gear_shift.h"
#include "graphics/math_helpers.h"
#include "graphics/particle_engine.h"
#include "scene/belt.h"
#include "scene/onion_skin.h"
#include "scene/static_object.h"
#include "simulation/host_channel.h"
#include "simulation/simulation_host.h"
#include "ui/readout.h"

namespace campaign {
namespace {

// Builds the tree of child objects behind the campaign scene, connects it to one campaign and
// places it on the grid. OnInitialize has to come first, because Bind and Layout use the children
// without testing for null. Bind then stores the channel through which State and Input reach the
// snapshot and the input record. Layout turns the view rectangle and the crankshaft's position
// into child positions. The displayed balance is a separate running sum, handed to the control
// panel on each change, and TransferTarget finds the far end of a money particle's flight.
constexpr float kDlcBodyShade = 0.85f;
constexpr float kOutlineShade = 0.0f;
// Both mixed shades blend the same two values, 0.3 and 0.65: the belts take a quarter of the
// darker one, the big pulley half of it.
constexpr float kBeltShade = 0.3f * 0.25f + 0.65f * 0.75f;    // 0.5625
constexpr float kBigPulleyShade = 0.3f * 0.5f + 0.65f * 0.5f; // 0.475
// Slightly more than the 0.0175 radius the frame code gives the belt on this pulley, so the
// pointer also catches its rim.
constexpr float kBigPulleyHitRadius = 0.01905f;
constexpr float kSmallPulleyX = 0.0123f; // either side of the transmission group's centre
constexpr float kGearStickX = 0.011f;
constexpr float kSplitterStickX = -0.0165f;
constexpr int32_t kStickLayer = 66; // above the small pulleys (64, 65) on the transmission group
constexpr float kQuarterTurn = 1.5707963267948966f;
constexpr float kReadoutTextSize = 0.002f;

// The fourth component is 0, which marks a displacement: a homogeneous transform turns it but does
// not shift it, unlike a point with 1 there.
koMath::Vector Offset(float x, float y) {
    return {x, y, 0.0f, 0.0f};
}

// A pulley that turns see-through under the pointer: the wheel sprite with its outline as the overlay.
OnionSkin* AddPulley(GameObject* parent, koMath::Vector position, const SpriteDescription& wheel,
                     const SpriteDescription& outline) {
    OnionSkin* pulley = parent->AddChild<OnionSkin>();
    pulley->transform.SetPosition(position);
    StaticObject* overlay = AddStaticObject(pulley, wheel);
    // The outline hangs under the wheel rather than beside it, so the single Overlay pointer leads
    // to both sprites.
    AddStaticObject(overlay, outline);
    pulley->Overlay = overlay;
    return pulley;
}

// The settings every read-out here shares: no hotspot margin and the small text.
Readout* AddReadout(GameObject* parent, const char* title, float hotspotRadius, koMath::Vector textOffset) {
    Readout* readout = parent->AddChild<Readout>();
    readout->Title = title;
    readout->DotRadius = hotspotRadius;
    readout->HitMargin = 0.0f;
    readout->TextSize = kReadoutTextSize;
    readout->Offset = textOffset;
    return readout;
}

// The last two numbers are offsets from the read-out, not scene positions. The speed read-out is
// the one built without this call.
void SetLeader(Readout* readout, float side, float run, float targetX, float targetY) {
    readout->Side = side;
    readout->LeaderLength = run;
    readout->UseElbow = true;
    readout->ElbowOffset = Offset(targetX, targetY);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Repair handler
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcEngineRepairHandler::HandleRepair(HostChannel* channel, Varnholt* engine) {
    // Without a host channel the request is dropped. Otherwise the new event's pointer goes into
    // the queue, and nothing here keeps or deletes it afterwards.
    if (channel != nullptr) {
        channel->PendingInput().messages.Push(new GeneratorDlcBridge::RepairEngineEvent(engine, mode));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------

GeneratorDlcVisualization::~GeneratorDlcVisualization() {
    delete repairHandler; // when the object never reached OnDestroy (a torn-down application)
}

void GeneratorDlcVisualization::OnDestroy() {
    delete repairHandler;
    // The destructor deletes this pointer too; once it is null, that second delete does nothing.
    repairHandler = nullptr;
}

void GeneratorDlcVisualization::OnInitialize() {
    // The city map is created before BuildViews, which hands it to the control panel. BuildDrive
    // likewise has to precede BuildReadouts, whose read-outs hang on the gauge face and the
    // shifter border.
    cityMap = AddChild<CityBuilder>();
    particles = AddChild<ParticleEngine>();
    cityMap->SetParticleEngine(particles);
    // Gives the particles the CampaignVisualization interface, through which a landed amount
    // reaches AddDisplayedFunds.
    particles->visualization = this;
    particles->soundPlayer = app->soundEffects.get();
    particles->interfaceSounds = &app->uiSounds;

    // The full float range as limits leaves both values in effect unbounded. SyncFromState writes
    // the speed's value and target directly to skip the smoothing.
    generatorSpeed.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);
    logoOpacity.Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
    BuildDrive();
    BuildViews();
    BuildReadouts();
}

void GeneratorDlcVisualization::BuildViews() {
    powerlines = AddChild<PowerlineVisualization>();
    controlPanel = AddChild<ControlPanel>();
    letterViewer = AddChild<LetterViewer>();
    partViewer = AddChild<wvdlc::PartViewer>();
    statsViewer = AddChild<wvdlc::StatsViewer>();
    // The stats viewer shares the city map's cell, so it starts hidden to leave the map in view.
    statsViewer->SetHidden(true);
    // Comes last because all four views must exist before their pointers are passed on.
    controlPanel->SetViews({letterViewer, partViewer, statsViewer, cityMap});
}

void GeneratorDlcVisualization::BuildDrive() {
    generatorPicture = AddChild<GeneratorVisualization>();

    for (SpringFollower* follower : {&speedNeedleFollower, &limitNeedleFollower}) {
        const bool speed = follower == &speedNeedleFollower;
        // Both needles stay within 0..1 but differ in the first two settings: 1.0 and 5.0 for the
        // speed needle, 0.5 and 1.0 for the limit needle.
        follower->Configure(SpringFollower::Bounded(speed ? 1.0 : 0.5, speed ? 5.0 : 1.0, 0.0, 1.0));
        follower->bounce = 1.0;
    }

    gaugeFace = AddStaticObject(this, {"GeneratorSpeedGaugeFace", kDlcBodyShade, 3});
    // Both needles are children of the face, so Layout moves the whole gauge by placing the face
    // alone.
    limitNeedle = AddStaticObject(gaugeFace, {"FrequencyChangerLimitNeedle", kDlcBodyShade, 4});
    speedNeedle = AddStaticObject(gaugeFace, {"GeneratorSpeedGaugeNeedle", kDlcBodyShade, 4});

    // Carries the case, the shifter border and both small pulleys, so one position and one turn in
    // Layout move them together.
    transmissionGroup = AddChild<GameObject>();
    transmissionCase =
        AddStaticObject(transmissionGroup, {"TransmissionCase", kDlcBodyShade, 1, PlanePoint(0, 0), 0.0f});
    shifterBorder = AddStaticObject(transmissionGroup, {"ShifterPatternBorder", kDlcBodyShade, 1});
    // The gate pattern stays upright on the turned group.
    shifterBorder->transform.InheritRotation = false;
    // The gates show in front of the case and its pulleys.
    gearStick = shifterBorder->AddChild<GearShift>();
    gearStick->drawLayer = kStickLayer;
    // ReadStick in the frame code caps this stick at gate 6 and the splitter at 4, so a reported 7
    // would be stored as 6. A pattern with more gates needs those limits raised too.
    gearStick->SetUp(GearShift::kHPattern);
    gearStick->transform.SetPosition(PlanePoint(kGearStickX, 0.0f));
    // Process copies the sticks into the input record and does not run while paused, so a stick
    // moved then would not be recorded until play resumes.
    gearStick->DisableWhenPaused = true;
    splitterStick = shifterBorder->AddChild<GearShift>();
    splitterStick->drawLayer = kStickLayer;
    splitterStick->SetUp(GearShift::kSplitter);
    splitterStick->transform.SetPosition(PlanePoint(kSplitterStickX, 0.0f));
    splitterStick->DisableWhenPaused = true;

    engineBelt = AddChild<Belt>();
    engineBelt->BeltLayer = 2;
    engineBelt->Shade = kBeltShade;
    generatorBelt = AddChild<Belt>();
    generatorBelt->Shade = kBeltShade;

    // The origin is only a starting place: UpdateDrive moves this pulley to the crank pose each
    // frame.
    bigPulley = AddPulley(this, PlanePoint(0, 0), {"BigPulleyWheel", kBigPulleyShade, 4},
                          {"BigPulleyWheelOutline", kOutlineShade, 4});
    bigPulley->SetHitRadius(kBigPulleyHitRadius);
    // The input pulley turns with the crankshaft and the output pulley with the rotor; UpdateDrive
    // reads their positions as belt ends, so swapping the two offsets would cross the drive.
    inputPulley = AddPulley(transmissionGroup, PlanePoint(-kSmallPulleyX, 0.0f),
                            {"SmallPulleyWheel", kDlcBodyShade, 64}, {"SmallPulleyWheelOutline", kOutlineShade, 65});
    outputPulley = AddPulley(transmissionGroup, PlanePoint(kSmallPulleyX, 0.0f),
                             {"SmallPulleyWheel", kDlcBodyShade, 64}, {"SmallPulleyWheelOutline", kOutlineShade, 65});
}

void GeneratorDlcVisualization::BuildReadouts() {
    speedReadout = AddReadout(gaugeFace, "GENERATOR SPEED", 0.034f, Offset(-0.04f, -0.04f));

    multiplierReadout = AddReadout(this, "MAGICAL ENERGY MULTIPLIER", 0.01f, Offset(0.01016f, -0.03674f));
    SetLeader(multiplierReadout, -1.0f, 0.0143f, 0.02542f, 0.0f);

    converterReadout = AddReadout(this, "FREQUENCY CHANGER", 0.006f, Offset(-0.02744f, 0.0079f));
    SetLeader(converterReadout, 1.0f, 0.00746f, -0.01448f, 0.0f);

    // The one read-out left out of PinnedReadouts, so its pin is neither written to the input
    // record nor restored by SyncFromState.
    transmissionReadout = AddReadout(shifterBorder, "TRANSMISSION", 0.0325f, Offset(-0.02358f, 0.0388f));
    SetLeader(transmissionReadout, -1.0f, 0.0158f, -0.04042f, 0.0f);
    transmissionReadout->RefreshInterval = 0.05f;
    transmissionReadout->HoverLingerTime = 0.75f;
    transmissionReadout->Clickable = false; // no hotspot: it shows while the sticks are handled
    transmissionReadout->ForceShown = false;
    transmissionReadout->ValueLines = 1;
    transmissionReadout->SecondValueLines = 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::Bind(SimulationHost* simulationHost, GeneratorDlc* campaignMode,
                                     GeneratorDlcSimulation* simulation) {
    host = simulationHost;
    mode = campaignMode;
    // Stays null without a campaign; Update, Process and SyncFromState then return before touching
    // the snapshot.
    channel = campaignMode != nullptr ? campaignMode->GetChannel() : nullptr;
    if (channel != nullptr) {
        // The map receives a pointer into the channel's own record, so the channel must outlive
        // the map's use of it.
        cityMap->Attach(&channel->state.InterpolatedRecord().city, campaignMode);
    }
    powerlines->Bind(host != nullptr ? &host->GetChannel() : nullptr, simulation, channel);
    controlPanel->Attach(campaignMode);
    letterViewer->SetMode(campaignMode);
    partViewer->Bind(campaignMode);
    statsViewer->Bind(campaignMode);
    // Frees the handler of an earlier Bind. A pointer obtained from GetRepairHandler before this
    // call is then dangling and must be fetched again.
    delete repairHandler;
    repairHandler = new GeneratorDlcEngineRepairHandler(campaignMode);
}

const GeneratorDlcSnapshot& GeneratorDlcVisualization::State() const {
    // Dereferences the channel unchecked, so callers must first make sure that Bind found one.
    return channel->CurrentState();
}

GeneratorDlcInput& GeneratorDlcVisualization::Input() {
    // Returns the staging record itself, not a copy: what Process writes through this reference
    // lands there directly. The channel must not be null.
    return channel->StagingInput();
}

// ---------------------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::Layout() {
    // Without an engine scene the crankshaft counts as standing at this object's own x origin.
    float crankX = 0.0f;
    if (engineScene != nullptr) {
        const koMath::Vector world = engineScene->GetCrankshaftPosition();
        // The grid is computed in this object's frame, so the world position is converted first;
        // the scene's own transform must therefore be set before Layout runs.
        crankX = transform.WorldToLocal(PlanePoint(world.x, world.y)).x;
    }
    const GeneratorDlcLayout grid = ComputeGeneratorDlcLayout(viewRect, crankX);
    cityRect = grid.cityCell;

    // The city map and the three viewers that cover it share the cell.
    const koMath::Vector cityCentre = PlanePoint(cityRect.CenterX(), cityRect.CenterY());
    const float halfC = 0.5f * cityRect.Width();
    const float halfR = 0.5f * cityRect.Height();
    // Each view sits at the cell's centre, so its bounds are symmetric about its own origin: a
    // cell 0.3 wide and 0.2 high gives -0.15..0.15 by -0.1..0.1.
    const Bounds cellRect{-halfC, -halfR, halfC, halfR};
    cityMap->transform.SetPosition(cityCentre);
    cityMap->SetViewBounds(cellRect);
    letterViewer->transform.SetPosition(cityCentre);
    letterViewer->SetBounds(cellRect);
    partViewer->transform.SetPosition(cityCentre);
    partViewer->SetBounds(cellRect);
    statsViewer->transform.SetPosition(cityCentre);
    statsViewer->SetPanel(cellRect);

    powerlines->SetSpanWidth(grid.spanWidth);
    powerlines->transform.SetPosition(PlanePoint(grid.powerlineX, grid.powerlineY));

    const Bounds& panel = grid.panelRect;
    controlPanel->SetSize(panel.Width(), panel.Height());
    controlPanel->transform.SetPosition(PlanePoint(panel.CenterX(), panel.CenterY()));

    generatorPicture->transform.SetPosition(PlanePoint(grid.generatorX, grid.generatorY));
    gaugeFace->transform.SetPosition(PlanePoint(grid.gaugeX, grid.gaugeY));

    transmissionGroup->transform.SetPosition(PlanePoint(grid.transmissionX, grid.transmissionY));
    // The quarter turn puts the two small pulleys, set side by side in the group, one above the
    // other. The angle is written directly, so the transform has to be marked dirty by hand, and
    // before WorldToLocal below relies on it.
    transmissionGroup->transform.angleZ = kQuarterTurn;
    transmissionGroup->transform.dirty = true;

    // The shifter's place is known in the scene's frame but needed in the turned group's. Going
    // through world space undoes the turn: a point 0.05 above the group's centre ends up 0.05
    // along the group's x axis, not its y axis.
    const koMath::Vector shifterWorld = transform.LocalToWorld(PlanePoint(grid.transmissionX, grid.shifterY));
    const koMath::Vector shifter = transmissionGroup->transform.WorldToLocal(shifterWorld);
    shifterBorder->transform.SetPosition(PlanePoint(shifter.x, shifter.y));
}

// ---------------------------------------------------------------------------------------------------------------
// Money
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcVisualization::AddDisplayedFunds(double amount) {
    // Adds to the stored sum, not to the figure the panel is still animating, so landings in quick
    // succession all count: 100 plus 25 plus 10 makes the target 135. A negative amount lowers it.
    displayedFunds += amount;
    controlPanel->SetFundsTarget(displayedFunds);
}

void GeneratorDlcVisualization::SetDisplayedFunds(double amount) {
    displayedFunds = amount;
    // SyncFromState comes here after cancelling the amounts in flight, so no earlier particle can
    // add to the restored balance.
    controlPanel->SetFundsImmediately(amount);
}

koMath::Vector GeneratorDlcVisualization::GetMoneyAnchor() {
    return controlPanel->GetMoneyAnchor();
}

koMath::Vector GeneratorDlcVisualization::GetCityViewOrigin() {
    // Uses the cell stored by Layout, so the result is meaningful only after Layout has run.
    return transform.LocalToWorld(PlanePoint(cityRect.CenterX(), cityRect.CenterY()));
}

koMath::Vector GeneratorDlcVisualization::TransferTarget(const CampaignSceneRequests::MoneyTransfer& transfer) {
    using Target = CampaignSceneRequests::MoneyTarget;
    switch (transfer.target) {
    case Target::Plot:
        return cityMap->GetPlotPosition(transfer.plot);
    case Target::Burner:
        // With no engine scene there is no burner to aim at, so the city's centre stands in.
        return engineScene != nullptr ? engineScene->GetBurnerPosition() : GetCityViewOrigin();
    case Target::LetterClaimButton:
        return letterViewer->GetClaimButtonPosition();
    case Target::PartActionButton:
        return partViewer->GetActionButtonPosition();
    case Target::CableSlot:
        for (PowerlineSlot& slot : powerlines->GetSlots()) {
            // Slots are matched by id, not by position in the list, and one lacking either
            // endpoint is passed over because it has no middle.
            if (slot.id == static_cast<int64_t>(transfer.slot) && slot.a != nullptr && slot.b != nullptr) {
                const koMath::Vector a = powerlines->EndpointPosition(*slot.a);
                const koMath::Vector b = powerlines->EndpointPosition(*slot.b);
                // Aims at the middle of the cable: ends at (0.1, 0.2) and (0.3, 0.4) give (0.2,
                // 0.3) in the powerlines' frame, which is then converted to world coordinates.
                return powerlines->transform.LocalToWorld(PlanePoint(0.5f * (a.x + b.x), 0.5f * (a.y + b.y)));
            }
        }
        break;
    }
    // Reached when no complete slot has the wanted id or the target has no case above, so a
    // transfer still gets a point to fly from.
    return GetCityViewOrigin();
}

} // namespace campaign
