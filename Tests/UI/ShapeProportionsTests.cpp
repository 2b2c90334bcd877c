/*
 * Checks the numbers that shape keycaps and frames, without building a mesh. The For functions
 * turn a few sizes in metres into a full set of proportions, and tables of worked rows bring their
 * different limits into effect. A keycap's proportions then feed Profile, which lists the
 * cross-section from the foot inwards to the plate, and a second test compares that list with the
 * same fields. Both shapes measure inwards from the outer edge, so a larger inset lies nearer the
 * middle.
 */
#include "UI/FrameShape.h"
#include "UI/KeycapShape.h"
#include "UI/ProfilePoint.h"
#include "UI/UiLitShapes.h"
#include "UI/UiSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Duskvane::Tests
{
namespace
{

using UI::FrameShape;
using UI::KeycapShape;
using UI::ProfilePoint;
using UI::UiSurface;

// A normal of 3, 4 is divided by its length 5 to give 0.6, 0.8. Zero and 1e-7 have no usable
// direction and become straight up. Inset and Y pass through untouched, hence the exact
// comparison.
TEST(ProfilePoint, NormalIsUnitOrStraightUp)
{
    const struct
    {
        float NOut, NUp;
        float ExpectedOut, ExpectedUp;
    } cases[] = {{0.0f, 0.0f, 0.0f, 1.0f},    {3.0f, 4.0f, 0.6f, 0.8f},    {-2.0f, 0.0f, -1.0f, 0.0f},
                 {1e-7f, 0.0f, 0.0f, 1.0f},   {0.0f, -5.0f, 0.0f, -1.0f},  {1e4f, 1e4f, 0.70710677f, 0.70710677f}};
    for (const auto& c : cases)
    {
        const ProfilePoint p(0.001f, 0.002f, c.NOut, c.NUp, UiSurface::Brass(1.0f));
        EXPECT_FLOAT_EQ(c.ExpectedOut, p.NOut) << c.NOut << ", " << c.NUp;
        EXPECT_FLOAT_EQ(c.ExpectedUp, p.NUp) << c.NOut << ", " << c.NUp;
        EXPECT_EQ(0.001f, p.Inset);
        EXPECT_EQ(0.002f, p.Y);
    }

    // With changes the surface alone: the normal made from 3, 4 must still read 0.6, 0.8.
    const ProfilePoint accent = ProfilePoint(0.003f, 0.004f, 3.0f, 4.0f, UiSurface::Shell(1.0f)).With(UiSurface::Accent(0.5f));
    EXPECT_EQ(0.003f, accent.Inset);
    EXPECT_EQ(0.004f, accent.Y);
    EXPECT_FLOAT_EQ(0.6f, accent.NOut);
    EXPECT_FLOAT_EQ(0.8f, accent.NUp);
    EXPECT_EQ(UiSurface::Accent(0.5f), accent.Surface);
}

// Wall angle and wall top depend on each other. In the first row the wall top is 4 mm less bevel x
// (1 - sin(angle)), 4 - 1.5 x 0.854 = 2.718 mm, and the angle's tangent is taper over wall top,
// 0.4 / 2.718. Changing taper or bevel moves both.
TEST(KeycapShape, ProportionsFollowTheKeySize)
{
    const struct
    {
        // Width to Top go into For, the rest must come out. The plate inset sums taper, bevel x
        // cos(angle), lip and two step radii: 0.4 + 1.484 + 0.1 + 0.3 = 2.284 mm in the first row,
        // which leaves 1.716 mm of the 4 mm corner.
        const char* Name;
        float Width, Depth, Corner, Top;
        float Taper, Bevel, Lip, Recess, StepRadius, Dish, WallAngle, WallTop, PlateInset, PlateCorner;
    } cases[] = {
        // 30 mm and wider: the full proportions; the bevel stops at 1.5 mm and the step radius at
        // 0.15 mm (0.45 x 0.5 mm would be 0.225 mm).
        {"full size", 0.03f, 0.04f, 0.004f, 0.004f, 0.0004f, 0.0015f, 0.0001f, 0.0005f, 0.00015f, 0.0003f,
         0.14609255f, 0.00271836f, 0.00228402f, 0.00171598f},
        // Half size: taper, lip and dish halve, the bevel keeps 0.8 of itself; the plate corner stops
        // at 1.2 mm.
        {"half size", 0.015f, 0.02f, 0.0025f, 0.005f, 0.0002f, 0.0012f, 0.00005f, 0.0005f, 0.00015f, 0.00015f,
         0.05173961f, 0.00386206f, 0.00174839f, 0.0012f},
        // A low key: the bevel at its 0.4 mm floor, the recess at a fifth of the top.
        {"low", 0.05f, 0.05f, 0.01f, 0.001f, 0.0004f, 0.0004f, 0.0001f, 0.0002f, 0.00009f, 0.0003f, 0.47206233f,
         0.00078189f, 0.00103625f, 0.00896375f},
    };
    for (const auto& c : cases)
    {
        const KeycapShape k = KeycapShape::For(c.Width, c.Depth, c.Corner, c.Top, -0.0032f);
        EXPECT_EQ(c.Width, k.Width) << c.Name;
        EXPECT_EQ(c.Depth, k.Depth) << c.Name;
        EXPECT_EQ(c.Corner, k.Corner) << c.Name;
        EXPECT_EQ(c.Top, k.Top) << c.Name;
        EXPECT_EQ(-0.0032f, k.Bottom) << c.Name;
        EXPECT_NEAR(c.Taper, k.Taper, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Bevel, k.Bevel, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Lip, k.Lip, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Recess, k.Recess, 1e-9f) << c.Name;
        EXPECT_NEAR(c.StepRadius, k.StepRadius, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Dish, k.Dish, 1e-9f) << c.Name;
        EXPECT_NEAR(c.WallAngle, k.WallAngle, 1e-6f) << c.Name;
        EXPECT_NEAR(c.WallTop, k.WallTop, 1e-8f) << c.Name;
        EXPECT_NEAR(c.PlateInset, k.PlateInset, 1e-8f) << c.Name;
        EXPECT_NEAR(c.PlateCorner, k.PlateCorner, 1e-8f) << c.Name;
        EXPECT_FLOAT_EQ(c.Top - c.Recess, k.PlateTop()) << c.Name;
        EXPECT_FLOAT_EQ(c.Top - c.Recess - c.Dish, k.PlateCentre()) << c.Name;
        // The inset counts on both sides, so its tolerance of 1e-8 doubles here.
        EXPECT_NEAR(c.Width - 2.0f * c.PlateInset, k.PlateWidth(), 2e-8f) << c.Name;
        EXPECT_NEAR(c.Depth - 2.0f * c.PlateInset, k.PlateDepth(), 2e-8f) << c.Name;
        EXPECT_FLOAT_EQ(c.Taper + c.Bevel * std::cos(c.WallAngle), k.BevelEnd()) << c.Name;
    }
}

// The table holds landmarks: the points inside the bevel's curve and the step's lower round are
// only checked for not coinciding with a neighbour.
TEST(KeycapShape, ProfileRunsFromTheFootOverTheBevelAndStepOntoThePlate)
{
    const KeycapShape k = KeycapShape::For(0.03f, 0.04f, 0.004f, 0.005f, -0.0032f);
    std::vector<ProfilePoint> profile{ProfilePoint()}; // replaced, not appended to
    k.Profile(profile);
    ASSERT_EQ(14u, profile.size());
    // The lip ends here and the step down begins: a quarter round, a straight drop and another
    // quarter round. With a 0.5 mm recess and 0.15 mm radii the drop is 0.2 mm, and the step ends
    // two radii further in, at the plate inset.
    const float e = k.Lip + k.BevelEnd();
    const struct
    {
        // Zero-based, while the failure messages count from one. NOut is positive away from the
        // middle, so the step's wall has -1.
        std::size_t Point;
        float Inset, Y, NOut, NUp;
        Platform::Color32 Surface;
    } landmarks[] = {
        {0, 0.0f, -0.0032f, std::cos(k.WallAngle), std::sin(k.WallAngle), UiSurface::Shell(0.7f)},
        {1, 0.0f, 0.0f, std::cos(k.WallAngle), std::sin(k.WallAngle), UiSurface::Shell(0.78f)},
        {2, k.Taper, k.WallTop, std::cos(k.WallAngle), std::sin(k.WallAngle), UiSurface::Shell(1.0f)},
        {6, k.BevelEnd(), k.Top, 0.0f, 1.0f, UiSurface::Shell(1.0f)},
        {7, e, k.Top, 0.0f, 1.0f, UiSurface::Shell(1.0f)},
        {8, e + 0.70710677f * k.StepRadius, k.Top - k.StepRadius + 0.70710677f * k.StepRadius, -0.70710677f,
         0.70710677f, UiSurface::Shell(0.925f)},
        {9, e + k.StepRadius, k.Top - k.StepRadius, -1.0f, 0.0f, UiSurface::Shell(0.85f)},
        {10, e + k.StepRadius, k.PlateTop() + k.StepRadius, -1.0f, 0.0f, UiSurface::Shell(0.8f)},
        {12, k.PlateInset, k.PlateTop(), 0.0f, 1.0f, UiSurface::Shell(0.72f)},
        {13, k.PlateInset, k.PlateTop(), 0.0f, 1.0f, UiSurface::Accent(0.62f)},
    };
    for (const auto& l : landmarks)
    {
        const ProfilePoint& p = profile[l.Point];
        EXPECT_NEAR(l.Inset, p.Inset, 1e-8f) << "point " << l.Point + 1;
        EXPECT_NEAR(l.Y, p.Y, 1e-8f) << "point " << l.Point + 1;
        EXPECT_NEAR(l.NOut, p.NOut, 1e-6f) << "point " << l.Point + 1;
        EXPECT_NEAR(l.NUp, p.NUp, 1e-6f) << "point " << l.Point + 1;
        EXPECT_EQ(l.Surface, p.Surface) << "point " << l.Point + 1;
    }
    // The plate begins with a crease: the last two points share their place, and no other two do.
    for (std::size_t i = 1; i < profile.size(); ++i)
    {
        // Points 12 and 13 differ only in surface, shell against accent, and one point can carry
        // only one of them.
        EXPECT_EQ(i == 13, UI::UiLitShapes::SamePlace(profile[i - 1], profile[i])) << "points " << i << ", " << i + 1;
    }
    EXPECT_EQ(0.0f, profile[13].NOut);
    EXPECT_EQ(1.0f, profile[13].NUp);
}

// Run is the rise less inner edge x (1 - cos 45 degrees); the flat end is the width less run less
// inner edge x cos 45 degrees. In the first row that is 0.8 - 0.234 = 0.566 mm and 6 - 0.566 -
// 0.566 = 4.869 mm. The thin frame would go negative, so its flat end stops at the outer edge and
// the panel inset, about 1.08 mm, exceeds the 0.6 mm width.
TEST(FrameShape, ProportionsOfTheFrame)
{
    const struct
    {
        const char* Name;
        float Height, FrameWidth, FrameRise, CardWidth, CardDepth;
        float ExpectedHeight, Rise, Width, OuterEdge, InnerEdge, Run, FlatEnd, PanelInset;
    } cases[] = {
        // Limited to 30 % of the card's smaller side.
        {"wide frame on a narrow card", 0.0012f, 0.01f, 0.0008f, 0.05f, 0.02f, 0.0012f, 0.0008f, 0.006f, 0.0008f,
         0.0008f, 0.00056568542f, 0.0048686292f, 0.006f},
        // Never narrower than 0.6 mm; the flat top then ends at the outer edge.
        {"thin frame", 0.0012f, 0.0003f, 0.0008f, 0.05f, 0.02f, 0.0012f, 0.0008f, 0.0006f, 0.00021f, 0.00018f,
         0.00074727921f, 0.00021f, 0.0010845584f},
        {"the desk map's frame", 0.003f, 0.011f, 0.002f, 0.322f, 0.192f, 0.003f, 0.002f, 0.011f, 0.002f, 0.002f,
         0.0014142135f, 0.0081715729f, 0.011f},
        // A negative height is the table plane; the rise keeps 0.1 mm.
        {"flat", -1.0f, 0.003f, 0.0f, 0.1f, 0.1f, 0.0f, 0.0001f, 0.003f, 0.00004f, 0.0001f, 0.000070710677f,
         0.0028585786f, 0.003f},
    };
    for (const auto& c : cases)
    {
        const FrameShape f = FrameShape::For(c.Height, c.FrameWidth, c.FrameRise, c.CardWidth, c.CardDepth);
        EXPECT_NEAR(c.ExpectedHeight, f.Height, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Rise, f.Rise, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Width, f.Width, 1e-9f) << c.Name;
        EXPECT_NEAR(c.OuterEdge, f.OuterEdge, 1e-9f) << c.Name;
        EXPECT_NEAR(c.InnerEdge, f.InnerEdge, 1e-9f) << c.Name;
        EXPECT_NEAR(c.Run, f.Run, 1e-9f) << c.Name;
        EXPECT_NEAR(c.FlatEnd, f.FlatEnd, 1e-9f) << c.Name;
        EXPECT_NEAR(c.PanelInset, f.PanelInset, 1e-9f) << c.Name;
        // Top builds on the corrected height: the flat row gives 0 + 0.1 mm, although -1 m went
        // in.
        EXPECT_FLOAT_EQ(c.ExpectedHeight + c.Rise, f.Top()) << c.Name;
    }
}

} // namespace
} // namespace Duskvane::Tests
