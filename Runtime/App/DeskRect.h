#pragma once
// A rectangle of real desk in table metres (U across the table, V away from the player), as the
// desk map and the DIVE desk window are placed with; unusable rectangles drop out of unions.

#include <string>

namespace Duskvane::App
{

struct DeskRect
{
    double MinU = 0.0;
    double MinV = 0.0;
    double MaxU = 0.0;
    double MaxV = 0.0;

    // The rectangle of that size centred on (u, v).
    static DeskRect Centred(double u, double v, double sizeU, double sizeV) noexcept;
    // When a is not usable, b; else when b is not usable, a; else the bounding rectangle.
    static DeskRect Union(const DeskRect& a, const DeskRect& b) noexcept;

    double SizeU() const noexcept { return MaxU - MinU; }
    double SizeV() const noexcept { return MaxV - MinV; }
    double CentreU() const noexcept { return (MinU + MaxU) / 2.0; }
    double CentreV() const noexcept { return (MinV + MaxV) / 2.0; }
    // A positive size on both axes with finite bounds (a NaN bound fails the comparisons).
    bool IsUsable() const noexcept;
    // The other rectangle lies inside this one grown by eps on every side (inclusive).
    bool Contains(const DeskRect& other, double eps) const noexcept;
    // "MinU,MinV,MaxU,MaxV", four decimals each.
    std::string ToString() const;
};

} // namespace Duskvane::App
