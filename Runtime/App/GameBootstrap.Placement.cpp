// The four-corner table placement of the default product: the scene side of the placement flow
// (its panel, the saved tables and the head), the frame step and the interruptions.

#include "App/AppMath.h"
#include "App/GameBootstrap.PlacementLink.h"
#include "App/PlacementView.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "XR/SceneTableSource.h"

namespace Duskvane::App
{

// Runs the four-corner placement flow from the game's side, building it on first use and then
// feeding it both hands and an unscaled clock on each update. UpdatePlacement makes sure the flow
// exists; the cancel, reset and interrupt calls do nothing until then. The focus and head-mounted
// flags live in the game and are copied into the flow when it is built, on each update and just
// before an interrupt, so it acts on current values.
void GameBootstrap::EnsurePlacement()
{
    if (_placement != nullptr)
    {
        return;
    }
    _placementView = std::make_unique<PlacementView>(GetScene(), _head);
    // DestroyPlacement leaves the table source in place, so building the flow again does not start
    // a second startup query.
    if (_sceneTable == nullptr)
    {
        _sceneTable = Node().AddComponent<XR::SceneTableSource>();
        _sceneTable->Initialize(cameraRig);
        _sceneTable->BeginStartupQuery();
    }
    _placementLink = std::make_unique<PlacementLink>(*this);
    // The link goes in twice, once as the host and once as the saved-table lookup, because it
    // implements both interfaces.
    _placement = std::make_unique<Interaction::TablePlacementFlow>(
        *_placementView, *_placementLink, _placementLink.get(), _calibration->Tuning());
    _placement->SetAppFocused(_placementAppFocused);
    _placement->SetHeadMounted(_placementHeadMounted);
}

void GameBootstrap::UpdatePlacement()
{
    EnsurePlacement();
    _prompt->Hide();
    _guide->Hide();
    _placement->SetAppFocused(_placementAppFocused);
    _placement->SetHeadMounted(_placementHeadMounted);
    _placement->Update(_hands->Left(), _hands->Right(), Platform::Time::UnscaledTimeAsDouble());
}

void GameBootstrap::CancelPlacementGesture()
{
    if (_placement != nullptr)
    {
        _placement->CancelPlacementGesture();
    }
}

void GameBootstrap::HidePlacementPanel()
{
    if (_placementView != nullptr)
    {
        _placementView->Hide();
    }
}

void GameBootstrap::ResetPlacement()
{
    if (_placement != nullptr)
    {
        _placement->ResetPlacement();
    }
}

void GameBootstrap::InterruptPlacement()
{
    if (_placement != nullptr)
    {
        _placement->SetAppFocused(_placementAppFocused);
        _placement->SetHeadMounted(_placementHeadMounted);
        _placement->Interrupt();
    }
}

void GameBootstrap::DestroyPlacement()
{
    if (_placementView != nullptr)
    {
        _placementView->Destroy();
    }
    // The flow is released before the view it was built on.
    _placement.reset();
    _placementView.reset();
}

} // namespace Duskvane::App
