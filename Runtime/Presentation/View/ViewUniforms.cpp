/*
 * Publishes one view frame to the shaders as global matrices and vectors. Apply derives them from
 * the frame and the board's transform, using small helpers that clamp or replace unusable input;
 * without a board it falls back to ApplyIdentity, which writes neutral values to the same set of
 * globals. Both paths write every one of these globals, so nothing lingers from an earlier view,
 * and both record in _viewApplied which of them ran last.
 */
#include "Presentation/View/ViewUniforms.h"

#include "Platform/Math/Vector4.h"
#include "Platform/Render/ShaderGlobals.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Application.h"
#include "Platform/Scene/SceneNode.h"
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

using Platform::ShaderGlobals;
using Platform::ShaderProperty;
using Platform::Vector4;

// The property names are turned into ids once, during static initialisation, so Apply does no name
// lookups per call. The names must match those declared in the shaders.
const int32_t ViewUniforms::WorldToBoardId = ShaderProperty::ToId("_DvWorldToBoard");
const int32_t ViewUniforms::BoardToWorldId = ShaderProperty::ToId("_DvBoardToWorld");
const int32_t ViewUniforms::FlattenId = ShaderProperty::ToId("_DvFlatten");
const int32_t ViewUniforms::WorldToModelId = ShaderProperty::ToId("_DvWorldToModel");
const int32_t ViewUniforms::WindowId = ShaderProperty::ToId("_DvWindow");
const int32_t ViewUniforms::ViewId = ShaderProperty::ToId("_DvView");
const int32_t ViewUniforms::ClipId = ShaderProperty::ToId("_DvClip");
const int32_t ViewUniforms::VcDirId = ShaderProperty::ToId("_DvVcDirWS");
const int32_t ViewUniforms::FingerId = ShaderProperty::ToId("_DvFinger");
const int32_t ViewUniforms::FingerFloorId = ShaderProperty::ToId("_DvFingerFloor");
const int32_t ViewUniforms::FogId = ShaderProperty::ToId("_DvFog");
const int32_t ViewUniforms::ProjectId = ShaderProperty::ToId("_DvProject");
const int32_t ViewUniforms::PivotRiseId = ShaderProperty::ToId("_DvPivotRise");
const int32_t ViewUniforms::LayerId = ShaderProperty::ToId("_DvLayer");
const int32_t ViewUniforms::CutColorId = ShaderProperty::ToId("_DvCutColor");

void ViewUniforms::Apply(const View::ViewFrame& frame, const Platform::SceneNode* board)
{
    // The board doubles as the model's root when no separate world node is given.
    Apply(frame, board, board);
}

void ViewUniforms::Apply(const View::ViewFrame& frame, const Platform::SceneNode* board,
                         const Platform::SceneNode* world)
{
    if (board == nullptr)
    {
        ApplyIdentity();
        return;
    }
    ShaderGlobals::SetMatrix(WorldToBoardId, board->WorldToLocalMatrix());
    ShaderGlobals::SetMatrix(BoardToWorldId, board->LocalToWorldMatrix());
    ShaderGlobals::SetMatrix(FlattenId, ToMatrix(View::ScreenFlatten::ToMatrix(frame)));
    // A null world falls back to the board, unlike a null board, which gives up the whole view.
    ShaderGlobals::SetMatrix(WorldToModelId, (world != nullptr ? world : board)->WorldToLocalMatrix());
    ShaderGlobals::SetVector(WindowId, {static_cast<float>(frame.WindowMinX), static_cast<float>(frame.WindowMinZ),
                                        static_cast<float>(frame.WindowMaxX), static_cast<float>(frame.WindowMaxZ)});
    const float rise = Rise(frame.Rise);
    // NaN fails the comparison and reads as no dive.
    const float dive = frame.Dive > 0.0 ? static_cast<float>(std::min(frame.Dive, 1.0)) : 0.0f;
    ShaderGlobals::SetVector(ViewId, {rise, WaveWidth, 0.0f, dive});
    bool clipOn = false;
    double growth = 1.0;
    View::ViewCulling::ClipState(frame, clipOn, growth);
    // The components are the clip switch, the window growth from ClipState, the edge glow width
    // and the scan strength, which is non-zero only while the rise is under way.
    ShaderGlobals::SetVector(ClipId, {clipOn ? 1.0f : 0.0f, static_cast<float>(growth), EdgeGlowWidthM,
                                      ScanStrength(rise)});
    // The direction is built in board space and turned by the board's rotation alone, so the
    // board's position and scale do not affect it.
    const Platform::Vector3 vc = board->Rotation().Rotate(VirtualCameraForwardBoard(frame.ThetaDeg));
    ShaderGlobals::SetVector(VcDirId, {vc.x, vc.y, vc.z, 0.0f});
    // Finger and fog are cleared on each call, so a caller that wants them must set them after
    // Apply, not before.
    ShaderGlobals::SetVector(FingerId, {0.0f, 0.0f, 0.0f, 0.0f});
    ShaderGlobals::SetFloat(FingerFloorId, 0.0f);
    ShaderGlobals::SetVector(FogId, {0.0f, 0.0f, 0.0f, 0.0f});
    _viewApplied = true;
}

void ViewUniforms::ApplyIdentity()
{
    const Platform::Matrix4x4 identity = Platform::Matrix4x4::Identity();
    ShaderGlobals::SetMatrix(WorldToBoardId, identity);
    ShaderGlobals::SetMatrix(BoardToWorldId, identity);
    ShaderGlobals::SetMatrix(FlattenId, identity);
    ShaderGlobals::SetMatrix(WorldToModelId, identity);
    // The clip switch below is off as well; the window is still given a symmetric extent around
    // the origin rather than an empty one.
    ShaderGlobals::SetVector(WindowId, {-IdentityWindowHalfM, -IdentityWindowHalfM, IdentityWindowHalfM,
                                        IdentityWindowHalfM});
    // A rise of 1 stands for the finished state, the same value Rise gives for NaN, and dive stays
    // 0.
    ShaderGlobals::SetVector(ViewId, {1.0f, WaveWidth, 0.0f, 0.0f});
    ShaderGlobals::SetVector(ClipId, {0.0f, 0.0f, 0.0f, 0.0f});
    // Straight down, as VirtualCameraForwardBoard returns for 90 degrees.
    ShaderGlobals::SetVector(VcDirId, {0.0f, -1.0f, 0.0f, 0.0f});
    ShaderGlobals::SetVector(FingerId, {0.0f, 0.0f, 0.0f, 0.0f});
    ShaderGlobals::SetFloat(FingerFloorId, 0.0f);
    ShaderGlobals::SetVector(FogId, {0.0f, 0.0f, 0.0f, 0.0f});
    _viewApplied = false;
}

// Clamps to 0..1, with NaN read as fully risen: -0.2 gives 0, 0.4 stays 0.4 and 3 gives 1. The NaN
// test comes first because both comparisons would be false for it.
float ViewUniforms::Rise(double rise) noexcept
{
    if (std::isnan(rise))
    {
        return 1.0f;
    }
    if (rise <= 0.0)
    {
        return 0.0f;
    }
    return rise >= 1.0 ? 1.0f : static_cast<float>(rise);
}

// On only strictly between the end points, so 0.5 gives 1 while a view at rest at 0 or 1 gives 0.
float ViewUniforms::ScanStrength(float rise) noexcept
{
    return rise > 0.0f && rise < 1.0f ? 1.0f : 0.0f;
}

// Angles outside 0 (exclusive) to 90, NaN included, use the default. The result is a unit vector
// in the board's y-z plane: 30 degrees gives about (0, -0.5, 0.866).
Platform::Vector3 ViewUniforms::VirtualCameraForwardBoard(double thetaDeg) noexcept
{
    const double theta = thetaDeg > 0.0 && thetaDeg <= 90.0 ? thetaDeg : View::ViewFrame::DefaultThetaDeg;
    const double a = theta * 3.14159265358979323846 / 180.0;
    // At 90 degrees the cosine of the rounded angle is a tiny non-zero number, so z is set to
    // exactly 0.
    const float z = theta >= 90.0 ? 0.0f : static_cast<float>(std::cos(a));
    return {0.0f, static_cast<float>(-std::sin(a)), z};
}

Platform::Matrix4x4 ViewUniforms::ToMatrix(const View::ViewMat4& m) noexcept
{
    // Row and column order is kept as it is, with no transpose; only the precision drops from
    // double to float.
    const double rows[4][4] = {{m.M00, m.M01, m.M02, m.M03},
                               {m.M10, m.M11, m.M12, m.M13},
                               {m.M20, m.M21, m.M22, m.M23},
                               {m.M30, m.M31, m.M32, m.M33}};
    Platform::Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r.At(i, j) = static_cast<float>(rows[i][j]);
        }
    }
    return r;
}

// Outside the editor this is false even if the keyword is enabled, and SetD24Emulation does
// nothing there.
bool ViewUniforms::D24Emulation() noexcept
{
    return Platform::Application::IsEditor() && ShaderGlobals::IsKeywordEnabled(D24Keyword);
}

void ViewUniforms::SetD24Emulation(bool on)
{
    if (Platform::Application::IsEditor())
    {
        ShaderGlobals::SetKeyword(D24Keyword, on);
    }
}

} // namespace Duskvane::Presentation
