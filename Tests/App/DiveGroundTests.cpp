/*
 * Checks three pieces in turn: the adapter that gives a terrain field or a flat plain one height
 * reading, the measurement of the ground between a vantage and a view centre, and the pose
 * arithmetic for the world root. The adapter tests bind real terrain fields built from text maps.
 * The ground tests use a lambda-backed height field that counts its readings, so the sampling
 * pattern is checked along with the heights. Bad input (NaN, infinities, overflow, null) runs
 * through the tests, each with a definite fallback expected.
 */
#include "App/DiveGround.h"
#include "App/DiveLocalPose.h"
#include "App/HeightFieldAdapter.h"
#include "Presentation/Terrain/TerrainField.h"
#include "Support/AllocationScope.h"
#include "Support/SyntheticScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string_view>

using namespace Duskvane;
using namespace Duskvane::App;

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The reported maximum is independent of the height function, so a test can pair real heights with
// a top of 0 or NaN. The minimum is fixed at 0, whatever the function returns.
class Field final : public View::IHeightField
{
public:
    Field(std::function<double(double, double)> height, double maxHeight)
        : _height(std::move(height)), _max(maxHeight)
    {
    }
    double HeightAt(double x, double z) const override
    {
        // Counted before the function runs, so a NaN reading counts too. The counter is mutable
        // because HeightAt is const.
        ++Samples;
        return _height(x, z);
    }
    double MinHeight() const override { return 0.0; }
    double MaxHeight() const override { return _max; }
    mutable int Samples = 0;

private:
    std::function<double(double, double)> _height;
    double _max;
};

// A small layered terrain field drawn from rows ('.' ground, '~' water, '^' hill) with the
// given tuning.
std::shared_ptr<const Presentation::TerrainField>
Terrain(std::initializer_list<std::string_view> rows, const Presentation::TerrainFieldSettings& settings = {})
{
    // The scenario is local and the default settings are a temporary, so the field that Build
    // returns must not point back at either.
    const ScenarioDef scenario = Testing::Synthetic(rows);
    return std::make_shared<const Presentation::TerrainField>(
        Presentation::TerrainField::Build(&scenario, &settings));
}

} // namespace

TEST(HeightFieldAdapter, BindsATerrainFieldOrAFlatPlain)
{
    HeightFieldAdapter adapter;
    EXPECT_EQ(0.0, adapter.HeightAt(3.0, 4.0));
    EXPECT_EQ(nullptr, adapter.Field());

    // A NaN minimum falls back to the plain, and a maximum of 0.1 is lifted to the plain's 0.2, so
    // the range still holds the plain. In the next call the NaN plain becomes 0, which lies within
    // -1 to 3, so both bounds stay.
    adapter.BindFlat(0.2, NaN, 0.1);
    EXPECT_EQ(0.2, adapter.PlainHeight());
    EXPECT_EQ(0.2, adapter.MinHeight());
    EXPECT_EQ(0.2, adapter.MaxHeight());
    adapter.BindFlat(NaN, -1.0, 3.0);
    EXPECT_EQ(0.0, adapter.PlainHeight());
    EXPECT_EQ(-1.0, adapter.MinHeight());
    EXPECT_EQ(3.0, adapter.MaxHeight());
    EXPECT_EQ(0.0, adapter.HeightAt(1.0, 1.0));

    // A field's plain is its ground; min and max take in its water surface and its plain, a
    // non-finite reading counting as 0; where the surface is lost it reads as the plain.
    const Presentation::TerrainFieldSettings tuning;
    Presentation::TerrainFieldSettings brokenGround;
    brokenGround.GroundY = NaN; // every height of an all-ground map, and so its range, is lost
    Presentation::TerrainFieldSettings brokenHill;
    brokenHill.HillY = NaN; // the hill's heights are lost, the ground's stand
    const auto land = Terrain({"^^....", "^.....", "......", "......"});
    const auto sea = Terrain({"~~~~", "~~~~", "~~~~"});
    const auto lostGround = Terrain({"....", "...."}, brokenGround);
    const auto lostHill = Terrain({"^^^^^.........", "^^^^^.........", "^^^^^........."}, brokenHill);
    // These checks fix which side wins in the table below: water under the land gives the first
    // case its minimum, and the plain above the sea gives the second its maximum. If the default
    // tuning changed that order, the test would stop here instead of failing further on.
    ASSERT_GT(land->MinHeight(), land->WaterSurfaceY()) << "the water lies lower than the land";
    ASSERT_GT(land->MaxHeight(), land->GroundY()) << "the hill stands above the plain";
    ASSERT_LT(sea->MaxHeight(), sea->GroundY()) << "the sea lies below the plain";
    ASSERT_FALSE(std::isfinite(lostGround->SurfaceHeightAt(1.2, 0.7)));
    ASSERT_FALSE(std::isfinite(lostHill->SurfaceHeightAt(1.2, 0.7))) << "on the lost hill";
    ASSERT_TRUE(std::isfinite(lostHill->SurfaceHeightAt(6.5, 0.7))) << "on the ground beside it";
    const struct
    {
        const char* Name;
        std::shared_ptr<const Presentation::TerrainField> Field;
        double Plain;
        double Min;
        double Max;
    } cases[] = {
        {"land above the water", land, tuning.GroundY, tuning.WaterSurfaceY, land->MaxHeight()},
        {"sea below the plain", sea, tuning.GroundY, sea->MinHeight(), tuning.GroundY},
        {"lost ground level", lostGround, 0.0, 0.0, 0.0},
        {"lost hill level", lostHill, tuning.GroundY, tuning.WaterSurfaceY, lostHill->MaxHeight()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const Presentation::TerrainField& field = *c.Field;
        // One adapter is rebound from case to case, so a plain or range left over from the last
        // binding would show up here.
        adapter.BindTerrain(c.Field);
        EXPECT_EQ(&field, adapter.Field());
        EXPECT_EQ(c.Plain, adapter.PlainHeight());
        EXPECT_EQ(c.Min, adapter.MinHeight());
        EXPECT_EQ(c.Max, adapter.MaxHeight());
        // On the lost hill the two positions take different branches: 1.2 reads NaN and must give
        // the plain, while 6.5 reads finite ground and must come through unchanged.
        for (const double x : {1.2, 6.5})
        {
            const double surface = field.SurfaceHeightAt(x, 0.7);
            EXPECT_EQ(std::isfinite(surface) ? surface : c.Plain, adapter.HeightAt(x, 0.7)) << x;
        }
        // NaN has no nearest edge, so one bad coordinate is enough to give the plain, unlike the
        // infinities below.
        EXPECT_EQ(c.Plain, adapter.HeightAt(NaN, 0.7));
        EXPECT_EQ(c.Plain, adapter.HeightAt(1.2, NaN));
    }

    // An infinite coordinate reads as the field's edge, each corner of the land its own height.
    adapter.BindTerrain(land);
    const double w = land->WidthM();
    const double d = land->DepthM();
    // The two mixed corners must differ in height, or an adapter that swapped x and z would still
    // pass.
    ASSERT_NE(land->SurfaceHeightAt(0.0, d), land->SurfaceHeightAt(w, 0.0));
    EXPECT_EQ(land->SurfaceHeightAt(w, 0.0), adapter.HeightAt(Inf, -Inf));
    EXPECT_EQ(land->SurfaceHeightAt(0.0, d), adapter.HeightAt(-Inf, Inf));
    EXPECT_EQ(land->SurfaceHeightAt(0.0, 0.0), adapter.HeightAt(-Inf, -Inf));

    // Unbinding must also reset the plain and range taken from the land, back to what a new
    // adapter reads.
    adapter.BindTerrain(nullptr);
    EXPECT_EQ(nullptr, adapter.Field());
    EXPECT_EQ(0.0, adapter.PlainHeight());
    EXPECT_EQ(0.0, adapter.MinHeight());
    EXPECT_EQ(0.0, adapter.MaxHeight());
    EXPECT_EQ(0.0, adapter.HeightAt(1.2, 0.7));
}

TEST(DiveGround, FlatGroundStandsOnTheFootprint)
{
    Field flat([](double, double) { return 2.0; }, 2.0);
    // The vantage is (12, 2) and the centre (12, 8). The 0.0 after the field is the plain's
    // height, which must not show in the result while the field is usable.
    const DiveGroundResult ground = DiveGround::Measure(&flat, 0.0, 0.025, 12.0, 2.0, 12.0, 8.0, 0.002, 0.025);
    EXPECT_EQ(2.0, ground.GroundL);
    EXPECT_EQ(2.0, ground.LowL);
    EXPECT_EQ(0.0, ground.DropL());
    EXPECT_EQ("field", ground.Source);
    EXPECT_EQ("footprint", ground.HighestAt);
    EXPECT_EQ(1.0, DiveGround::FootingDepthL(ground));
    EXPECT_EQ(35 + 13 + 1, flat.Samples); // 6 L to the centre: n = 12, 13 sight samples
    EXPECT_LE(flat.Samples, DiveGround::MaxSamples);
}

TEST(DiveGround, AHillOnTheSightLineRaisesTheGround)
{
    // Ground of 1 with a hill of 5 halfway to the centre.
    Field hill([](double, double z) { return std::fabs(z - 5.0) < 0.3 ? 5.0 : 1.0; }, 5.0);
    // Steps of 0.5 from z = 2 to z = 8 land on z = 5 exactly; the neighbours at 4.5 and 5.5 miss
    // the hill, which reaches only 0.3 to each side. That one sample sets the ground to 5 over a
    // low of 1, so the drop is 4 and the footing depth 1 + 4 = 5.
    const DiveGroundResult ground = DiveGround::Measure(&hill, 0.0, 0.025, 12.0, 2.0, 12.0, 8.0, 0.002, 0.025);
    EXPECT_EQ(5.0, ground.GroundL);
    EXPECT_EQ(1.0, ground.LowL);
    EXPECT_EQ("sight", ground.HighestAt);
    EXPECT_EQ(4.0, ground.DropL());
    EXPECT_EQ(5.0, DiveGround::FootingDepthL(ground));

    // The last sight sample lies on the centre unless rounding moves it; then the centre
    // sample itself can be the highest.
    Field peak([](double x, double z) { return (x == 12.0 && z == 0.3) ? 9.0 : 1.0; }, 9.0);
    // In doubles 1.1 + (0.3 - 1.1) is not exactly 0.3, so a sight sample worked out that way
    // misses the peak's exact comparison. Only a reading at the centre's own coordinates finds the
    // 9.
    const DiveGroundResult centre = DiveGround::Measure(&peak, 0.0, 0.025, 12.0, 1.1, 12.0, 0.3, 0.002, 0.025);
    EXPECT_EQ("centre", centre.HighestAt);
    EXPECT_EQ(9.0, centre.GroundL);
}

TEST(DiveGround, SightSamplesAreBoundedAndTheCentreOnTheVantageTakesTwo)
{
    Field same([](double, double) { return 1.0; }, 1.0);
    // Zero distance still makes one step, whose two ends are both read.
    DiveGround::Measure(&same, 0.0, 0.025, 3.0, 3.0, 3.0, 3.0, 0.002, 0.025);
    EXPECT_EQ(35 + 2 + 1, same.Samples);

    Field far([](double, double) { return 1.0; }, 1.0);
    // At half a unit per step, 100 units would need 200 steps; the count stops at 64, which gives
    // 65 samples.
    DiveGround::Measure(&far, 0.0, 0.025, 0.0, 0.0, 0.0, 100.0, 0.002, 0.025);
    EXPECT_EQ(35 + 65 + 1, far.Samples);

    Field huge([](double, double) { return 1.0; }, 1.0);
    DiveGround::Measure(&huge, 0.0, 0.025, 0.0, 0.0, 1e300, 1e300, 0.002, 0.025);
    EXPECT_EQ(35 + 2 + 1, huge.Samples); // a count past 32 bits falls back to one step

    Field noCentre([](double, double) { return 1.0; }, 1.0);
    // With a NaN centre neither the sight line nor the centre is read, leaving the 35 footprint
    // samples.
    DiveGround::Measure(&noCentre, 0.0, 0.025, 0.0, 0.0, NaN, 1.0, 0.002, 0.025);
    EXPECT_EQ(35, noCentre.Samples);
}

TEST(DiveGround, WithoutAUsableFieldThePlainOrTheReliefLift)
{
    Field zeroTop([](double, double) { return 3.0; }, 0.0);
    Field nanTop([](double, double) { return 3.0; }, NaN);
    // The casts give the braced list a single element type; nullptr and Field pointers together
    // would not deduce one.
    for (const View::IHeightField* field : {static_cast<const View::IHeightField*>(nullptr),
                                            static_cast<const View::IHeightField*>(&zeroTop),
                                            static_cast<const View::IHeightField*>(&nanTop)})
    {
        // Both fields would read 3 everywhere, so 0.4 shows that a top of 0 or NaN rules out the
        // heights as well.
        const DiveGroundResult plain = DiveGround::Measure(field, 0.4, 0.025, 1.0, 1.0, 2.0, 2.0, 0.002, 0.025);
        EXPECT_EQ(0.4, plain.GroundL);
        EXPECT_EQ(0.4, plain.LowL);
        EXPECT_EQ("plain", plain.Source);
        EXPECT_EQ("-", plain.HighestAt);
        // With a plain of -1 and NaN after it, the plain is not used either. The expected 0.08 is
        // the quotient of the last two arguments, 0.002 / 0.025, hence the comparison that
        // tolerates rounding.
        const DiveGroundResult origin = DiveGround::Measure(field, -1.0, NaN, 1.0, 1.0, 2.0, 2.0, 0.002, 0.025);
        EXPECT_DOUBLE_EQ(0.08, origin.GroundL);
        EXPECT_EQ("relief-origin", origin.Source);
    }
    // A valid top is not enough: a field that reads only NaN falls back to the plain, and so does
    // a good field measured from a NaN vantage.
    Field broken([](double, double) { return NaN; }, 1.0);
    EXPECT_EQ("plain", DiveGround::Measure(&broken, 0.0, 0.025, 1.0, 1.0, 2.0, 2.0, 0.002, 0.025).Source);
    Field fine([](double, double) { return 1.0; }, 1.0);
    EXPECT_EQ("plain", DiveGround::Measure(&fine, 0.0, 0.025, NaN, 1.0, 2.0, 2.0, 0.002, 0.025).Source);
    DiveGroundResult nan;
    // A lost ground height must not spread into the footing; the depth falls back to that of level
    // ground.
    nan.GroundL = NaN;
    EXPECT_EQ(1.0, DiveGround::FootingDepthL(nan));
}

TEST(DiveLocalPose, ComparesExactlyAndReleasesOnlyWhatNobodyElseMoved)
{
    const DiveLocalPose holo(1, 2, 3, 0, 0, 0, 1, 1, 1, 1);
    const DiveLocalPose wrote(5, 6, 7, 0, 0.5f, 0, 0.8660254f, 240, 240, 240);
    DiveLocalPose current = wrote;
    current.RotY = 0.25f; // somebody turned the world root since
    // Position, rotation and scale are decided separately. A part that still equals what was
    // written goes back to the holo pose; a part that has changed since, here the rotation, keeps
    // its current value.
    const DiveLocalPose target = DiveLocalPose::ReleaseTarget(current, wrote, holo);
    EXPECT_TRUE(target.SamePosition(holo));
    EXPECT_TRUE(target.SameRotation(current));
    EXPECT_TRUE(target.SameScale(holo));
    EXPECT_FALSE(target.SameAs(holo));

    // The comparison is by value but counts NaN as equal to NaN, which plain == would not;
    // otherwise a NaN pose would look moved by somebody else. Zero and negative zero are equal
    // too.
    const DiveLocalPose nan(NaN, 0, 0, 0, 0, 0, 1, 1, 1, 1);
    EXPECT_TRUE(nan.SameAs(DiveLocalPose(NaN, 0, 0, 0, 0, 0, 1, 1, 1, 1)));
    EXPECT_TRUE(DiveLocalPose(0, 0, 0, 0, 0, 0, 1, 1, 1, 1).SamePosition(DiveLocalPose(-0.0f, 0, 0, 0, 0, 0, 1, 1, 1, 1)));

    // Each group of four is a row with the translation last, here (0.5, -1, 3) under a uniform
    // scale of 2. These numbers are exact in float, so the round trip can be compared exactly.
    const View::ViewMat4 world(2, 0, 0, 0.5, 0, 2, 0, -1, 0, 0, 2, 3, 0, 0, 0, 1);
    const DiveLocalPose fromWorld = DiveLocalPose::FromViewWorldMatrix(world);
    EXPECT_TRUE(fromWorld.SameAs(DiveLocalPose(0.5f, -1, 3, 0, 0, 0, 1, 2, 2, 2)));
    EXPECT_TRUE(fromWorld.LocalMatrix().Equals(world));
}

TEST(DiveLocalPose, LocalMatrixTurnsAndScalesAndToleratesABadQuaternion)
{
    // A quarter turn about +y, unnormalised, scale (1, 2, 3).
    const float h = 2.0f * std::sqrt(0.5f);
    // The quaternion (0, h, 0, h) has length 2, so skipping normalisation would distort the axes.
    // Scale applies before the turn: x goes to -z with length 1, and z goes to +x with length 3.
    const DiveLocalPose pose(1, 2, 3, 0, h, 0, h, 1, 2, 3);
    const View::ViewMat4 m = pose.LocalMatrix();
    const View::ViewVec3 x = m.TransformVector(View::ViewVec3(1, 0, 0));
    EXPECT_NEAR(0.0, x.X, 1e-6);
    EXPECT_NEAR(-1.0, x.Z, 1e-6);
    const View::ViewVec3 z = m.TransformVector(View::ViewVec3(0, 0, 1));
    EXPECT_NEAR(3.0, z.X, 1e-6);
    EXPECT_EQ(2.0, m.M11);
    // This is the z position, not the z scale, though both are 3.
    EXPECT_EQ(3.0, m.M23);

    // With the other parts 0, none of these can simply be divided by its length: 0 / 0 and
    // infinity / infinity are NaN, and 1e-30 squared underflows in float. The matrix must come out
    // unturned with its scale of 2 kept.
    for (const float bad : {0.0f, std::numeric_limits<float>::infinity(), 1e-30f})
    {
        const DiveLocalPose odd(0, 0, 0, 0, 0, 0, bad, 2, 2, 2);
        const View::ViewMat4 plain = odd.LocalMatrix();
        EXPECT_EQ(2.0, plain.M00) << bad;
        EXPECT_EQ(0.0, plain.M01) << bad;
    }
}

TEST(DiveGround, AMeasurementAllocatesNothing)
{
    Field hill([](double, double z) { return std::fabs(z - 5.0) < 0.3 ? 5.0 : 1.0; }, 5.0);
    // Opened after the field is built, since storing the lambda in a std::function may itself
    // allocate, and closed before the last check. The hill makes the sight line decide the result,
    // so that path is covered as well.
    Duskvane::Testing::AllocationScope scope;
    const DiveGroundResult ground = DiveGround::Measure(&hill, 0.0, 0.025, 12.0, 2.0, 12.0, 8.0, 0.002, 0.025);
    EXPECT_EQ(0, scope.Close());
    EXPECT_EQ("sight", ground.HighestAt);
}
