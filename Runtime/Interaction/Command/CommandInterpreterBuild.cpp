// Build placement: the preview that follows the finger, snapping to the grid or to the nearest
// free deposit, the battle's verdict on every cell, and the Build command at Confirm.

#include "Interaction/Command/CommandInterpreter.h"

#include "Contracts/Balance.h"
#include "Contracts/GameCommand.h"
#include "Contracts/ISimulationView.h"
#include "Contracts/ISimulationViewV3.h"
#include "Contracts/Ruleset.h"
#include "Contracts/ScenarioDef.h"
#include "Interaction/Command/BuildSnap.h"
#include "Interaction/Command/IViewProjection.h"
#include "Interaction/Command/InteractionText.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Interaction
{

// The battle's own rules win over the built-in balance: if they say 3 cells and Balance says 2,
// the answer is 3. Anything that is not a structure counts as 1.
int32_t CommandInterpreter::FootprintSize(EntityType structure) const
{
    if (const auto* v3 = dynamic_cast<const ISimulationViewV3*>(_sim); v3 != nullptr)
    {
        const Ruleset& rules = v3->Rules();
        if (rules.DefinesStructure(structure))
        {
            return rules.Structure(structure).FootprintCells;
        }
    }
    return Catalog::IsStructure(structure) ? Balance::Structure(structure).FootprintCells : 1;
}

bool CommandInterpreter::TrySnap(const TablePoint& p, GridCell& cell) const
{
    const std::shared_ptr<const ScenarioDef> scenario = _sim->Scenario();
    if (!scenario)
    {
        return false;
    }
    double x = 0.0;
    double z = 0.0;
    _projection->TableToSimMeters(p.U, p.V, x, z);
    // This has to come before the clamping, because a NaN fails both of std::clamp's comparisons
    // and would come out unchanged.
    if (!std::isfinite(x) || !std::isfinite(z))
    {
        return false;
    }
    // Metres become millimetres, held inside the field: on a 10000 mm width, 12.5 gives 10000 and
    // -0.2 gives 0. The inner max keeps the upper bound from dropping below 0, which std::clamp
    // does not allow.
    const double xMm = std::clamp(x * 1000.0, 0.0, static_cast<double>(std::max(scenario->WidthMm(), 0)));
    const double zMm = std::clamp(z * 1000.0, 0.0, static_cast<double>(std::max(scenario->DepthMm(), 0)));
    if (_buildType == EntityType::Extractor)
    {
        // Required by the call but not read afterwards; the verdict on the cell comes from
        // CheckCell.
        bool free = false;
        return BuildSnap::TryNearestFreeDeposit(scenario.get(), _sim, xMm, zMm, cell, free);
    }
    cell = BuildSnap::FootprintAt(scenario.get(), xMm, zMm, std::max(FootprintSize(_buildType), 1));
    return true;
}

RejectReason CommandInterpreter::CheckCell(GridCell cell) const
{
    // With a chosen builder, a V3 battle judges the cell for that very unit. Otherwise the general
    // check decides.
    if (_buildBuilderId != 0)
    {
        if (const auto* v3 = dynamic_cast<const ISimulationViewV3*>(_sim); v3 != nullptr)
        {
            return v3->CheckPlacement(Side::Player, _buildType, cell, _buildBuilderId);
        }
    }
    return _sim->CheckPlacement(Side::Player, _buildType, cell);
}

void CommandInterpreter::EnterPlacement(EntityType structure, int32_t builderId)
{
    _buildType = structure;
    _buildBuilderId = builderId;
    // Set before the announcement, which reads _modal to report the placement as open.
    _modal = ModalKind::BuildPlacement;
    _previewHasCell = false;
    _previewCell = GridCell();
    _previewReason = RejectReason::None;
    AnnouncePreview();
}

void CommandInterpreter::AnnouncePreview()
{
    // Open without a cell sends Count 1 and Value 0; with a cell both are 1. Once closed both are
    // 0, though a remembered cell is still filled in.
    const bool open = _modal == ModalKind::BuildPlacement;
    InteractionFeedback record;
    record.Kind = FeedbackKind::BuildPreviewChanged;
    record.Count = open ? 1 : 0;
    record.Value = open && _previewHasCell ? 1 : 0;
    record.Structure = _buildType;
    if (_previewHasCell)
    {
        record.Cell = _previewCell;
        record.Reason = _previewReason;
    }
    Emit(std::move(record));
}

void CommandInterpreter::BeginBuildDrag(const TablePoint& p)
{
    // Saved before the first move, or RestorePreview would return to a cell of this same drag.
    _savedHasCell = _previewHasCell;
    _savedCell = _previewCell;
    GridCell cell;
    if (TrySnap(p, cell))
    {
        MovePreview(p);
    }
    else
    {
        Refuse(InteractionText::NoDeposits);
    }
}

void CommandInterpreter::MovePreview(const TablePoint& p)
{
    if (_modal != ModalKind::BuildPlacement)
    {
        return;
    }
    LogicalPoint logical;
    GridCell cell;
    // The projection is asked first because TrySnap alone would pull a point beyond the field onto
    // its edge. The logical point itself is not used.
    if (!_projection->TryTableToSim(p, logical) || !TrySnap(p, cell))
    {
        return;
    }
    // Moves within one cell send nothing; a changed verdict there is left to RefreshBuildPreview.
    if (_previewHasCell && _previewCell == cell)
    {
        return;
    }
    _previewHasCell = true;
    _previewCell = cell;
    _previewReason = CheckCell(cell);
    AnnouncePreview();
}

void CommandInterpreter::RestorePreview()
{
    if (_modal != ModalKind::BuildPlacement)
    {
        return;
    }
    if (_previewHasCell == _savedHasCell && (!_previewHasCell || _previewCell == _savedCell))
    {
        return;
    }
    _previewHasCell = _savedHasCell;
    _previewCell = _savedHasCell ? _savedCell : GridCell();
    // Asked anew, since the battle may have changed during the drag.
    _previewReason = _previewHasCell ? CheckCell(_previewCell) : RejectReason::None;
    AnnouncePreview();
}

void CommandInterpreter::RefreshBuildPreview()
{
    if (_modal != ModalKind::BuildPlacement || !_previewHasCell)
    {
        return;
    }
    const RejectReason reason = CheckCell(_previewCell);
    if (reason != _previewReason)
    {
        _previewReason = reason;
        AnnouncePreview();
    }
}

void CommandInterpreter::ConfirmBuild()
{
    if (!_previewHasCell)
    {
        Refuse(InteractionText::PlaceFirst);
        return;
    }
    if (!OrdersPossible())
    {
        return;
    }
    // The stored verdict may be out of date by now. Announcing the new one first makes the preview
    // agree with the refusal that may follow.
    const RejectReason reason = CheckCell(_previewCell);
    if (reason != _previewReason)
    {
        _previewReason = reason;
        AnnouncePreview();
    }
    if (reason != RejectReason::None)
    {
        Refuse(InteractionText::Describe(reason), reason);
        return;
    }
    const int32_t seq = NextSequence();
    const int32_t tick = _sim->Tick();
    if (_buildBuilderId != 0)
    {
        Submit(GameCommand::Build(CommandId(seq), Issuer::Player, seq, tick, _buildType, _previewCell,
                                  _buildBuilderId));
    }
    else
    {
        Submit(GameCommand::Build(CommandId(seq), Issuer::Player, seq, tick, _buildType, _previewCell));
    }
    CloseModal();
}

} // namespace Duskvane::Interaction
