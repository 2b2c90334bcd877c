#pragma once
// The two build steps an opponent AI orders its structures through, one per build mode, and the
// choice between them. Both are stateless with one shared instance each: RangeBuildStep places a
// structure directly within build range, BuilderBuildStep hands it to an idle builder unit.

#include "Contracts/Enums.h"
#include "Contracts/Errors.h"
#include "Contracts/GameCommand.h"
#include "Contracts/GridCell.h"
#include "Simulation/Ai/IAiBuildStep.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane
{

class Simulation;

// Range mode: the side's Core or Extractors give the build range, nothing walks to the site.
class RangeBuildStep final : public IAiBuildStep
{
public:
    static const RangeBuildStep& Instance() noexcept;

    BuildMode Mode() const noexcept override { return BuildMode::Range; }
    bool CanStart(const Simulation& sim, Side side) const override;
    bool UsesBuilders() const noexcept override { return false; }
    // The placement check of the side, structure and cell.
    RejectReason CheckSite(const Simulation& sim, Side side, EntityType structure,
                           GridCell cell) const override;
    // A Build without a builder.
    std::shared_ptr<const GameCommand> Command(const Simulation& sim, Side side, std::string id,
                                               Issuer issuer, int32_t sequence, int32_t targetTick,
                                               EntityType structure, GridCell cell) const override;

private:
    RangeBuildStep() = default;
};

// Builder mode: an idle builder able to raise the type is picked afresh for every check and
// every command.
class BuilderBuildStep final : public IAiBuildStep
{
public:
    static const BuilderBuildStep& Instance() noexcept;

    // The nearest idle own builder able to raise the structure, measured from the footprint
    // centre of the type at the cell; 0 when there is none.
    static int32_t PickBuilder(const Simulation& sim, Side side, EntityType structure, GridCell cell);

    BuildMode Mode() const noexcept override { return BuildMode::Builder; }
    bool CanStart(const Simulation& sim, Side side) const override;
    bool UsesBuilders() const noexcept override { return true; }
    // MalformedCommand for a type the rule set cannot build; ConstructorBusy without an idle
    // builder for it; otherwise the placement check with the picked builder.
    RejectReason CheckSite(const Simulation& sim, Side side, EntityType structure,
                           GridCell cell) const override;
    // A Build naming the picked builder.
    std::shared_ptr<const GameCommand> Command(const Simulation& sim, Side side, std::string id,
                                               Issuer issuer, int32_t sequence, int32_t targetTick,
                                               EntityType structure, GridCell cell) const override;

private:
    BuilderBuildStep() = default;
};

class AiBuildSteps
{
public:
    // Raised for a build mode that has no build step; keeps the value that was asked for.
    class ModeOutOfRangeError : public ArgumentOutOfRangeError
    {
    public:
        static constexpr const char* Text = "no AI build step for this build mode";

        explicit ModeOutOfRangeError(BuildMode actualValue)
            : ArgumentOutOfRangeError("mode", Text), _actualValue(actualValue)
        {
        }

        BuildMode ActualValue() const noexcept { return _actualValue; }

    private:
        BuildMode _actualValue;
    };

    AiBuildSteps() = delete;

    // The Builder step for Builder, the Range step for Range; ModeOutOfRangeError otherwise.
    static const IAiBuildStep& For(BuildMode mode);
};

} // namespace Duskvane
