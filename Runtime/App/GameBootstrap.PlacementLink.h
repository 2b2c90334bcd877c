#pragma once
// The game host's side of the four-corner placement flow: the head, the session's stage, the
// confirmation, and the saved-table lookup.

#include "App/AppMath.h"
#include "App/GameBootstrap.h"
#include "Platform/Scene/SceneNode.h"
#include "XR/SceneTableSource.h"

namespace Duskvane::App
{

// What the placement flow asks of the game: the head, the session's stage, the confirmation.
class GameBootstrap::PlacementLink final : public Interaction::IPlacementHost, public Interaction::IPlacementSceneTables
{
public:
    explicit PlacementLink(GameBootstrap& game) : _game(game) {}

    bool TryGetHead(Interaction::Vec3d& position, Interaction::Vec3d& forward) const override
    {
        if (_game._head == nullptr)
        {
            return false;
        }
        position = AppMath::ToVec3d(_game._head->Position());
        forward = AppMath::ToVec3d(_game._head->Forward());
        return true;
    }
    bool IsCalibrating() const override { return _game._session.Stage() == SessionStage::Calibrating; }
    void ConfirmPlacement(const Interaction::CalibrationResult& result) override
    {
        _game._resizedCalibration = std::make_shared<Interaction::CalibrationResult>(result);
        _game.ApplyCalibration(result);
    }

    std::span<const Interaction::SceneTableSurface> Surfaces() const override
    {
        return _game._sceneTable != nullptr ? _game._sceneTable->Surfaces()
                                            : std::span<const Interaction::SceneTableSurface>();
    }
    std::string Status() const override
    {
        return _game._sceneTable != nullptr ? _game._sceneTable->Status() : std::string();
    }
    void Cancel() override
    {
        if (_game._sceneTable != nullptr)
        {
            _game._sceneTable->Cancel();
        }
    }
    void BeginQuery(bool requestPermission) override
    {
        if (_game._sceneTable != nullptr)
        {
            _game._sceneTable->BeginQuery(requestPermission);
        }
    }

private:
    GameBootstrap& _game;
};

} // namespace Duskvane::App
