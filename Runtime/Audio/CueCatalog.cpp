/*
 * Holds one tuning row per cue in a table built on the first call to Specs() and handed out by
 * reference after that. Get reads a row by position, IndexOf turns an id into that position, and
 * GetOrDefault joins the two, falling back to default tuning instead of failing. A row's position
 * is therefore its cue index, so reordering rows changes what every stored index means.
 */
#include "Audio/CueCatalog.h"

#include "Audio/CueIds.h"
#include "Contracts/Errors.h"

namespace Duskvane::Audio
{

const std::array<CueSpec, CueCatalog::Count>& CueCatalog::Specs()
{
    // The array length is fixed by Count, so a new row needs Count raised with it: a surplus row
    // does not compile, while a missing one leaves a default CueSpec with an empty id at the end.
    static const std::array<CueSpec, Count> specs = {
        CueSpec(CueIds::UiTap, 0.03f, 0.48f, 60),
        CueSpec(CueIds::UiSelect, 0.04f, 0.70f, 60),
        CueSpec(CueIds::UiConfirm, 0.06f, 0.35f, 65),
        CueSpec(CueIds::UiDeny, 0.12f, 0.34f, 65),
        CueSpec(CueIds::UiHoldCharge, 0.20f, 0.36f, 70),
        CueSpec(CueIds::ModeRaise, 0.25f, 0.68f, 80),
        CueSpec(CueIds::ModeFlatten, 0.25f, 0.63f, 80),
        CueSpec(CueIds::ModeDive, 0.25f, 0.69f, 80),
        CueSpec(CueIds::OrderMove, 0.05f, 0.50f, 65),
        CueSpec(CueIds::OrderAttack, 0.05f, 0.53f, 65),
        CueSpec(CueIds::BuildPlace, 0.08f, 0.51f, 60),
        CueSpec(CueIds::BuildComplete, 0.15f, 0.40f, 70),
        CueSpec(CueIds::ProductionReady, 0.15f, 0.40f, 70),
        CueSpec(CueIds::AlloyLow, 0.25f, 0.29f, 65),
        CueSpec(CueIds::ShotSkimmer, 0.06f, 0.27f, 20),
        CueSpec(CueIds::ShotBulwark, 0.06f, 0.51f, 25),
        CueSpec(CueIds::ShotLancer, 0.06f, 0.52f, 30),
        CueSpec(CueIds::HitSmall, 0.05f, 0.36f, 10),
        CueSpec(CueIds::DestroyUnit, 0.08f, 0.66f, 45),
        CueSpec(CueIds::DestroyStructure, 0.25f, 0.97f, 55),
        CueSpec(CueIds::RelayTick, 0.50f, 0.24f, 50),
        CueSpec(CueIds::RelayCaptured, 1.00f, 0.63f, 90),
        CueSpec(CueIds::RelayContested, 2.00f, 0.40f, 85),
        CueSpec(CueIds::Victory, 2.00f, 0.77f, 100),
        CueSpec(CueIds::Defeat, 2.00f, 0.65f, 100),
        CueSpec(CueIds::HowlerLaunch, 0.08f, 0.44f, 30),
        CueSpec(CueIds::ShellWhistle, 0.15f, 0.18f, 25),
        CueSpec(CueIds::ShellImpact, 0.08f, 0.59f, 35),
        CueSpec(CueIds::BarrageFlare, 1.00f, 0.63f, 85),
        CueSpec(CueIds::BarrageRain, 1.00f, 0.31f, 80),
        CueSpec(CueIds::FieldRepair, 1.00f, 0.61f, 75),
        CueSpec(CueIds::UnitPromoted, 0.30f, 0.37f, 60),
        CueSpec(CueIds::CommandStar, 1.00f, 0.60f, 85),
        CueSpec(CueIds::ObjectiveCaptured, 1.00f, 0.53f, 85),
        CueSpec(CueIds::DepositDepleted, 0.50f, 0.25f, 65),
        CueSpec(CueIds::WrightBuild, 0.08f, 0.51f, 60),
        CueSpec(CueIds::UnitReady, 0.15f, 0.40f, 70),
        CueSpec(CueIds::MatchDraw, 2.00f, 0.71f, 100),
    };
    return specs;
}

const CueSpec& CueCatalog::Get(int32_t index)
{
    if (index < 0 || index >= Count)
    {
        throw ArgumentOutOfRangeError("index");
    }
    return Specs()[static_cast<std::size_t>(index)];
}

// Linear scan over the rows; an absent id and an unmatched one both give -1, so callers need a
// single check.
int32_t CueCatalog::IndexOf(std::optional<std::string_view> cueId) noexcept
{
    if (!cueId)
    {
        return -1;
    }
    const std::array<CueSpec, Count>& specs = Specs();
    for (int32_t i = 0; i < Count; ++i)
    {
        if (specs[static_cast<std::size_t>(i)].Id == *cueId)
        {
            return i;
        }
    }
    return -1;
}

// Returns a copy because an unknown id has no row to refer to. "ui_deny" is found at index 3 and
// gives 0.12, 0.34 and 65; an unlisted id gives 0.03, 1.0 and 50.
CueSpec CueCatalog::GetOrDefault(std::string_view cueId)
{
    const int32_t index = IndexOf(cueId);
    if (index >= 0)
    {
        return Specs()[static_cast<std::size_t>(index)];
    }
    return CueSpec(cueId, DefaultCooldownSeconds, DefaultVolume, DefaultPriority);
}

} // namespace Duskvane::Audio
