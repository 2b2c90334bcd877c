/*
 * Holds where the table lies and, for each hand, the fingertip height that counts as touching it,
 * and turns joint positions into heights above that level. Bias, measured flag and radius flag sit
 * in parallel arrays indexed by hand, and one shared millimetre adjustment is added when a level
 * is read. Tip radii refine a bias until a measurement fixes it; measurements and adjustment
 * changes raise the revision. ToData writes frame, board and measured levels to a record, and
 * TryFromData checks such a record step by step before constructing from it.
 */
#include "Interaction/Calibration/SurfaceCalibration.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Interaction/Calibration/CalibrationTuning.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Duskvane::Interaction
{

namespace
{

constexpr double AxisRebuildTolerance = 1e-4;

// Present with exactly three entries, all finite.
bool TryVec(const std::vector<double>& values, Vec3d& vector) noexcept
{
    // The size is tested first, so the three reads stay inside the vector; a short, long or
    // non-finite list leaves the output untouched.
    if (values.size() != 3 || !std::isfinite(values[0]) || !std::isfinite(values[1]) ||
        !std::isfinite(values[2]))
    {
        return false;
    }
    vector = Vec3d(values[0], values[1], values[2]);
    return true;
}

bool CloseTo(const Vec3d& rebuilt, const Vec3d& stored) noexcept
{
    // A zero rebuilt axis fails outright; without that test a stored axis of zeros could agree
    // with its own zero rebuild and pass as a direction.
    return rebuilt != Vec3d::Zero && rebuilt.ApproximatelyEquals(stored, AxisRebuildTolerance);
}

} // namespace

SurfaceCalibration::SurfaceCalibration(std::shared_ptr<const TableFrame> frame,
                                       std::shared_ptr<BoardLayout> layout, double leftBiasM,
                                       bool leftMeasured, double rightBiasM, bool rightMeasured)
    : _frame(std::move(frame)), _layout(std::move(layout))
{
    if (!_frame)
    {
        throw ArgumentNullError("frame");
    }
    if (!_layout)
    {
        throw ArgumentNullError("layout");
    }
    _mapping = std::make_shared<const BoardMapping>(_layout, MappingWidthMm, MappingDepthMm);
    InitBias(Handedness::Left, leftBiasM, leftMeasured, "LeftBias");
    InitBias(Handedness::Right, rightBiasM, rightMeasured, "RightBias");
}

void SurfaceCalibration::InitBias(Handedness hand, double biasM, bool measured, const char* paramName)
{
    const std::size_t index = IndexOf(hand);
    if (std::isnan(biasM))
    {
        if (measured)
        {
            throw ArgumentError("a measured bias must be a number", paramName);
        }
        // With no radius flag set, the first plausible radius given to ObserveTipRadius replaces
        // this default instead of being blended with it.
        _bias[index] = CalibrationTuning::DefaultTipRadiusM;
        _measured[index] = false;
        _radiusObserved[index] = false;
        return;
    }
    if (!IsStoredLevel(biasM))
    {
        throw ArgumentOutOfRangeError(paramName, "contact bias must be within " + General(MinStoredLevelM) +
                                                     ".." + General(MaxStoredLevelM) + " m");
    }
    _bias[index] = biasM;
    _measured[index] = measured;
    // A given estimate is smoothed from; a measured bias never follows the radius.
    _radiusObserved[index] = !measured;
}

std::size_t SurfaceCalibration::IndexOf(Handedness hand)
{
    if (!IsDefined(hand))
    {
        throw ArgumentOutOfRangeError("hand");
    }
    // ToData reads slot 0 as Left and slot 1 as Right directly, so this cast must keep that order.
    return static_cast<std::size_t>(hand);
}

double SurfaceCalibration::GetContactBias(Handedness hand) const
{
    return _bias[IndexOf(hand)];
}

bool SurfaceCalibration::IsBiasMeasured(Handedness hand) const
{
    return _measured[IndexOf(hand)];
}

double SurfaceCalibration::GetContactLevel(Handedness hand) const
{
    // The adjustment stays out of the stored bias, so resetting it brings back the earlier level:
    // a bias of 0.008 m with +3 mm gives 0.011 m.
    return _bias[IndexOf(hand)] + _heightAdjustMm * HeightAdjustStepM;
}

double SurfaceCalibration::ContactHeight(Handedness hand, const TableCoord& joint) const
{
    return joint.N - GetContactLevel(hand);
}

double SurfaceCalibration::ContactHeight(Handedness hand, const Vec3d& jointWorld) const
{
    return _frame->ToTable(jointWorld).N - GetContactLevel(hand);
}

double SurfaceCalibration::HeightAdjust(int32_t millimetres) noexcept
{
    // Summed in 64 bits: a large request must saturate, not wrap.
    const int64_t total = std::clamp<int64_t>(static_cast<int64_t>(_heightAdjustMm) + millimetres,
                                              -MaxHeightAdjustMm, MaxHeightAdjustMm);
    // A request absorbed by the limit is no change: at 15 mm, +10 stores 20 and raises the
    // revision, and a further +5 leaves both as they are.
    if (total != _heightAdjustMm)
    {
        _heightAdjustMm = static_cast<int32_t>(total);
        ++_revision;
    }
    return HeightAdjustM();
}

void SurfaceCalibration::ResetHeightAdjust() noexcept
{
    if (_heightAdjustMm != 0)
    {
        _heightAdjustMm = 0;
        ++_revision;
    }
}

void SurfaceCalibration::ObserveTipRadius(Handedness hand, double radiusM)
{
    const std::size_t index = IndexOf(hand);
    if (_measured[index] || !CalibrationTuning::IsPlausibleTipRadius(radiusM))
    {
        return;
    }
    if (!_radiusObserved[index])
    {
        _bias[index] = radiusM;
        _radiusObserved[index] = true;
        return;
    }
    // A bias of 0.008 m and a radius of 0.010 m give 0.00804 m, so one noisy reading shifts the
    // contact level very little.
    _bias[index] += (radiusM - _bias[index]) * RadiusEstimateSmoothing;
}

bool SurfaceCalibration::SetMeasuredBias(Handedness hand, double measuredHeightM)
{
    const std::size_t index = IndexOf(hand);
    if (!IsPlausibleBias(measuredHeightM))
    {
        return false;
    }
    // The adjustment is taken out because GetContactLevel adds it again: 0.012 m measured under +5
    // mm stores 0.007 m. The bias can therefore be negative, as with 0.005 m under +20 mm, which
    // stores -0.015 m.
    _bias[index] = measuredHeightM - _heightAdjustMm * HeightAdjustStepM;
    _measured[index] = true;
    ++_revision;
    return true;
}

bool SurfaceCalibration::MeasureBiasFromRestingJoint(Handedness hand, const Vec3d& restingJointWorld)
{
    // Called for its exception alone, so an undefined hand raises even when the joint is not
    // finite and would return false.
    IndexOf(hand);
    if (!restingJointWorld.IsFinite())
    {
        return false;
    }
    return SetMeasuredBias(hand, _frame->ToTable(restingJointWorld).N);
}

bool SurfaceCalibration::IsPlausibleBias(double biasM) noexcept
{
    return biasM >= 0.0 && biasM <= MaxPlausibleBiasM;
}

bool SurfaceCalibration::IsStoredLevel(double levelM) noexcept
{
    return levelM >= MinStoredLevelM && levelM <= MaxStoredLevelM;
}

SurfaceCalibrationData SurfaceCalibration::ToData(std::string_view id, std::string_view referenceSpaceId,
                                                  std::string_view createdAtUtc, bool validatedOnDevice) const
{
    SurfaceCalibrationData data;
    data.id = std::string(id);
    data.reference_space_id = std::string(referenceSpaceId);
    data.created_at = std::string(createdAtUtc);
    const auto vec = [](const Vec3d& v) { return std::vector<double>{v.X, v.Y, v.Z}; };
    data.origin = vec(_frame->Origin());
    data.axis_u = vec(_frame->U());
    data.axis_v = vec(_frame->V());
    data.normal = vec(_frame->N());
    data.board_min_uv = {_layout->BoardMinU(), _layout->BoardMinV()};
    data.board_size_m = {_layout->BoardSizeU(), _layout->BoardSizeV()};
    const double nan = std::nan("");
    // The saved value is the level with the adjustment folded in. TryFromData reads it back as the
    // bias with an adjustment of 0, so 0.008 m plus 3 mm is stored as 0.011 m and touches at the
    // same height after loading.
    data.contact_bias_left_m = _measured[0] ? GetContactLevel(Handedness::Left) : nan;
    data.contact_bias_right_m = _measured[1] ? GetContactLevel(Handedness::Right) : nan;
    data.validated_on_device = validatedOnDevice;
    return data;
}

bool SurfaceCalibration::TryFromData(const SurfaceCalibrationData* data,
                                     std::shared_ptr<SurfaceCalibration>& calibration, std::string& error)
{
    calibration.reset();
    error.clear();
    if (data == nullptr)
    {
        error = "calibration data is null";
        return false;
    }
    if (data->kind != "SurfaceCalibration")
    {
        error = "kind must be SurfaceCalibration";
        return false;
    }
    Vec3d origin;
    Vec3d axisU;
    Vec3d axisV;
    Vec3d normal;
    if (!TryVec(data->origin, origin) || !TryVec(data->axis_u, axisU) || !TryVec(data->axis_v, axisV) ||
        !TryVec(data->normal, normal))
    {
        error = "origin/axis_u/axis_v/normal must be 3 finite numbers";
        return false;
    }
    if (data->board_min_uv.size() != 2 || data->board_size_m.size() != 2)
    {
        error = "board_min_uv/board_size_m must have 2 entries";
        return false;
    }

    // The stored axes are rebuilt into an exact orthonormal set and must agree with it.
    const Vec3d n = normal.Normalized();
    // Built in sequence: the normal keeps its direction, U loses its part along the normal, and V
    // loses its parts along both. Stored axes that lean by more than the tolerance then differ
    // from their rebuilt forms below.
    const Vec3d u = Vec3d::ProjectOnPlane(axisU, n).Normalized();
    const Vec3d v = Vec3d::ProjectOnPlane(Vec3d::ProjectOnPlane(axisV, n), u).Normalized();
    if (!CloseTo(n, normal) || !CloseTo(u, axisU) || !CloseTo(v, axisV))
    {
        error = "axes are not orthonormal";
        return false;
    }

    std::shared_ptr<BoardLayout> layout;
    try
    {
        layout = std::make_shared<BoardLayout>(data->board_min_uv[0], data->board_min_uv[1],
                                               data->board_size_m[0], data->board_size_m[1],
                                               BoardLayout::DefaultRailDepthM, BoardLayout::DefaultRailGapM);
    }
    catch (const ArgumentError& invalid)
    {
        error = std::string("invalid board: ") + invalid.what();
        return false;
    }

    const double left = data->contact_bias_left_m;
    const double right = data->contact_bias_right_m;
    // NaN stands for an unmeasured hand and passes; an infinite value is not NaN and fails the
    // range.
    if ((!std::isnan(left) && !IsStoredLevel(left)) || (!std::isnan(right) && !IsStoredLevel(right)))
    {
        error = "contact bias out of range";
        return false;
    }

    std::shared_ptr<const TableFrame> frame;
    if (!TableFrame::TryCreate(origin, u, v, n, frame))
    {
        // The rebuilt axes are orthonormal to rounding; this guards a frame that still is not.
        error = "axes are not orthonormal";
        return false;
    }
    // Each non-NaN level counts as measured, and the checks above already cover the null, NaN and
    // range errors the constructor itself raises.
    calibration = std::make_shared<SurfaceCalibration>(frame, layout, left, !std::isnan(left), right,
                                                       !std::isnan(right));
    return true;
}

} // namespace Duskvane::Interaction
