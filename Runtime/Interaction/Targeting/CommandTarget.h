#pragma once
// The touch target of one entity: a circle around a unit's table point, or a structure's
// rectangle. Image targets (the SCREEN picture) also carry the anchor's depth along the virtual
// camera, so that the nearest thing to the eye wins.

#include "Contracts/Enums.h"
#include "Contracts/LogicalPoint.h"
#include "Interaction/Geometry/TablePoint.h"
#include "Interaction/Geometry/TableRect.h"
#include "Interaction/Targeting/TargetFilter.h"

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

struct CommandTarget
{
    int32_t EntityId = 0;
    Duskvane::Side Side = Duskvane::Side::Player;
    EntityType Type = EntityType::Skimmer;
    bool UnderConstruction = false;
    LogicalPoint Logical;
    TablePoint Center;
    bool IsRect = false;  // true: Rect; false: the circle Center, RadiusM
    double RadiusM = 0.0; // the rebuild's unit radius, also on rectangles
    TableRect Rect;       // for circles Center +- RadiusM
    double RadiusLogicalXMm = 0.0;
    double RadiusLogicalZMm = 0.0;
    double Depth = 0.0;         // image targets; smaller is nearer the eye
    double AnchorHeightM = 0.0; // image targets: board height of the anchor

    CommandTarget() = default;
    CommandTarget(int32_t entityId, Duskvane::Side side, EntityType type, bool underConstruction, LogicalPoint logical,
                  TablePoint center, bool isRect, double radiusM, TableRect rect, double radiusLogicalXMm,
                  double radiusLogicalZMm, double depth = 0.0, double anchorHeightM = 0.0) noexcept
        : EntityId(entityId), Side(side), Type(type), UnderConstruction(underConstruction), Logical(logical),
          Center(center), IsRect(isRect), RadiusM(radiusM), Rect(rect), RadiusLogicalXMm(radiusLogicalXMm),
          RadiusLogicalZMm(radiusLogicalZMm), Depth(depth), AnchorHeightM(anchorHeightM)
    {
    }

    bool IsUnit() const noexcept;
    bool IsFriendly() const noexcept { return Side == Duskvane::Side::Player; }
    TargetFilter Class() const noexcept;
    // Rectangles include their edges, circles their rim.
    bool Contains(const TablePoint& p) const noexcept;
    double DistanceTo(const TablePoint& p) const noexcept { return TablePoint::Distance(Center, p); }
    // "Player Skimmer e12 @" and the logical point's text.
    std::string ToString() const;
};

} // namespace Duskvane::Interaction
