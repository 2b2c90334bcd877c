#pragma once
// The thin bars on the table that outline the placed board and its rail, rebuilt by every
// applied calibration; a component on the "DebugOutline" object under the board root, in the
// board root's space (x along the table's U, z along V).

#include "Interaction/Geometry/BoardLayout.h"
#include "Platform/Math/Color.h"
#include "Platform/Scene/Component.h"

#include <memory>

namespace Duskvane::Platform
{
class Material;
}

namespace Duskvane::App
{

class BoardDebugOutline final : public Platform::Component
{
public:
    static constexpr float Lift = 0.0015f;
    static constexpr float Line = 0.003f;

    BoardDebugOutline();
    ~BoardDebugOutline() override;

    // Replaces every bar: a rectangle round the board in the board colour and one round the
    // rail in the rail colour. Without the unlit shader nothing is built.
    void Build(const Interaction::BoardLayout& layout, Platform::Color boardColour, Platform::Color railColour);

private:
    void Rectangle(float x, float z, float width, float depth, Platform::Color colour);
    void Bar(Platform::Vector3 centre, Platform::Vector3 size, Platform::Color colour);

    std::unique_ptr<Platform::Material> _material;
};

} // namespace Duskvane::App
