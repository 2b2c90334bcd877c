// The presenter's looks: one per entity type and side, filled in the order rigged figure, loaded
// piece, procedural miniature; rebuilt as a whole when the look switches change; the rigged
// figures made ahead in the pool; the rubble meshes of collapsed structures.

#include "Presentation/BoardPresenter.h"

#include "Contracts/Balance.h"
#include "Platform/Render/Mesh.h"
#include "Presentation/FigureLook.h"
#include "Presentation/Pieces/PieceSet.h"
#include "Presentation/PresentationTuning.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>

namespace Duskvane::Presentation
{

void BoardPresenter::BuildLooks()
{
    _lookV3 = PresentationTuning::V3Look();
    _lookVehicleBases = PresentationTuning::VehicleBases();
    _miniFactory = std::make_unique<MiniatureFactory>(_geo->ModelScale(), _geo->CellMm(), _lookLinear,
                                                      _lookVehicleBases, _lookV3);
    _lookBuilt = {};
    _pieceTried = {};
    _dims.ResetToProcedural(_lookVehicleBases);
    // A relay prop brings its own dish height; the props follow the look's mask features.
    if (_relayProp != nullptr)
    {
        PieceSet::ApplyRelayDims(_dims);
    }
    PieceSet::SetPropMaskFeatures(_relayProp, RelayPropId, _lookV3, _pieceCatalogue.get(),
                                  _geo->ModelScale());
    if (!_depositProps.empty())
    {
        PieceSet::SetPropMaskFeatures(_depositProps.front(), DepositPropId, _lookV3, _pieceCatalogue.get(),
                                      _geo->ModelScale());
    }
    const size_t from = _ownedMeshes.size();
    _pieceTypeCount = UsePieces
                          ? PieceSet::ApplyTo(_looks, *_miniFactory, _geo->ModelScale(), _materials.get(),
                                              _ownedMeshes, _dims, _lookV3, _pieceCatalogue.get())
                          : 0;
    for (int32_t i = 0; i < LookCount; ++i)
    {
        _lookBuilt[static_cast<size_t>(i)] = _looks[static_cast<size_t>(i)].IsBuilt();
    }
    TrackLookMeshes(from);
    _miniNormal = {_materials->Miniature()};
    _miniFlash = {_materials->MiniatureFlash()};
    _miniBurnt.clear();
    // The six types of the smaller rule set without a loaded piece get their procedural look now.
    for (int32_t type = 0; type < 6; ++type)
    {
        EnsureLook(static_cast<EntityType>(type), Side::Player);
        EnsureLook(static_cast<EntityType>(type), Side::Opponent);
    }
    for (int32_t i = 0; i < LookCount; ++i)
    {
        RefreshReveal(i);
    }
    if (_lookV3)
    {
        Rubble(3);
    }
}
void BoardPresenter::EnsureLook(EntityType type, Side side)
{
    const int32_t slot = EntityVisualPool::MeshIndex(type, side);
    if (slot < 0 || slot >= LookCount || _lookBuilt[static_cast<size_t>(slot)])
    {
        return;
    }
    const size_t from = _ownedMeshes.size();
    const auto typeIndex = static_cast<size_t>(type);
    // The other types are tried once per look build, both sides together: a figure first, then
    // a loaded piece; a type with neither goes straight to its procedural look.
    if (typeIndex >= 6 && typeIndex < _pieceTried.size() && UsePieces && !_pieceTried[typeIndex])
    {
        _pieceTried[typeIndex] = true;
        const float scale = _geo->ModelScale();
        bool applied = PieceSet::TryApplyFigure(type, _looks, *_miniFactory, scale, _materials.get(),
                                                _ownedMeshes, _dims, _miniRoot, _lookV3);
        if (!applied && PieceSet::TryApplyType(type, _looks, *_miniFactory, scale, _materials.get(),
                                               _ownedMeshes, _dims, _lookV3, _pieceCatalogue.get()))
        {
            applied = true;
            ++_pieceTypeCount;
        }
        if (applied)
        {
            for (const Side s : {Side::Player, Side::Opponent})
            {
                const int32_t both = EntityVisualPool::MeshIndex(type, s);
                _lookBuilt[static_cast<size_t>(both)] = true;
                RefreshReveal(both);
            }
            TrackLookMeshes(from);
            return;
        }
    }
    std::unique_ptr<Platform::Mesh> mesh = _miniFactory->Build(type, side);
    RenderSetup::MarkGenerated(mesh.get());
    std::vector<Platform::Material*> burnt;
    if (PresentationTuning::WrecksFor(type, _lookV3))
    {
        if (_miniBurnt.empty())
        {
            _miniBurnt = {_materials->MiniatureBurnt()};
        }
        burnt = _miniBurnt;
    }
    _looks[static_cast<size_t>(slot)] = MiniatureLook(mesh.get(), _miniNormal, _miniFlash, std::move(burnt),
                                                      nullptr, nullptr, false, nullptr);
    _lookBuilt[static_cast<size_t>(slot)] = true;
    RefreshReveal(slot);
    _ownedMeshes.push_back(std::move(mesh));
    TrackLookMeshes(from);
}

void BoardPresenter::TrackLookMeshes(size_t from)
{
    for (size_t i = from; i < _ownedMeshes.size(); ++i)
    {
        _lookMeshes.push_back(_ownedMeshes[i].get());
    }
}

void BoardPresenter::RebuildLooks()
{
    ReleaseAllVisuals();
    // Only the look meshes go; whatever else the board owns stays.
    for (Platform::Mesh* mesh : _lookMeshes)
    {
        auto owned =
            std::find_if(_ownedMeshes.begin(), _ownedMeshes.end(),
                         [mesh](const std::unique_ptr<Platform::Mesh>& m) { return m.get() == mesh; });
        if (owned != _ownedMeshes.end())
        {
            std::unique_ptr<Platform::Mesh> doomed = std::move(*owned);
            _ownedMeshes.erase(owned);
            RenderSetup::DestroySafe(doomed);
        }
    }
    _lookMeshes.clear();
    _rubble = {};
    _rubbleLoaded = false;
    _looks = {};
    BuildLooks();
    RelookDerricks();
}

void BoardPresenter::RefreshReveal(int32_t index)
{
    const MiniatureLook& look = _looks[static_cast<size_t>(index)];
    const bool unit = Balance::IsUnit(static_cast<EntityType>(index / 2));
    _revealLooks[static_cast<size_t>(index)] = look.Normal.size() == 2 && !unit && look.Figure == nullptr;
}

void BoardPresenter::PrewarmFigures()
{
    EnsureLook(EntityType::Wright, Side::Player);
    const MiniatureLook& look =
        _looks[static_cast<size_t>(EntityVisualPool::MeshIndex(EntityType::Wright, Side::Player))];
    _figuresPrewarmed =
        look.Figure != nullptr && _pool != nullptr ? _pool->PrewarmFigures(look.Figure.get()) : 0;
}

Platform::Mesh* BoardPresenter::Rubble(int32_t footprintCells)
{
    if (!_rubbleLoaded)
    {
        _rubbleLoaded = true;
        const size_t from = _ownedMeshes.size();
        for (size_t i = 0; i < _rubble.size(); ++i)
        {
            std::unique_ptr<Platform::Mesh> mesh = LoadRubble(i == 0 ? "fx_rubble_0" : "fx_rubble_1");
            _rubble[i] = mesh.get();
            if (mesh != nullptr)
            {
                _ownedMeshes.push_back(std::move(mesh));
            }
        }
        TrackLookMeshes(from);
    }
    // Small footprints take the second mesh, larger ones the first; either stands in for the other.
    Platform::Mesh* chosen = footprintCells < 3 ? _rubble[1] : _rubble[0];
    Platform::Mesh* other = footprintCells < 3 ? _rubble[0] : _rubble[1];
    return chosen != nullptr ? chosen : other;
}

} // namespace Duskvane::Presentation
