#pragma once
// Where the view code samples terrain: heights of the map surface, all in logical metres.

namespace Duskvane::View
{

class IHeightField
{
public:
    virtual ~IHeightField() = default;

    // The surface height at a map point.
    virtual double HeightAt(double xLogicalM, double zLogicalM) const = 0;
    // The lowest and the highest height of the surface.
    virtual double MinHeight() const = 0;
    virtual double MaxHeight() const = 0;

protected:
    IHeightField() = default;
    IHeightField(const IHeightField&) = default;
    IHeightField& operator=(const IHeightField&) = default;
};

} // namespace Duskvane::View
