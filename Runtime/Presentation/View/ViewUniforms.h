#pragma once
// Publishes the current view to every shader of the program as global shader values: the board
// and world transforms, the flattening matrix of the SCREEN picture, the view window, the rise
// and dive, the window clip and the virtual camera's direction. Once per frame while the
// three-view path is on; the identity state (unclipped, unflattened, fully risen) otherwise.
// Also names the four per-material view properties the materials carry.

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Math/Vector3.h"
#include "View/ViewFrame.h"
#include "View/ViewMat4.h"

#include <cstdint>
#include <string_view>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::Presentation
{

class ViewUniforms
{
public:
    ViewUniforms() = delete;

    static constexpr std::string_view ShaderTag = "DuskvaneView";
    static constexpr std::string_view D24Keyword = "DUSKVANE_D24";
    static constexpr float EdgeGlowWidthM = 0.0015f;
    static constexpr float IdentityWindowHalfM = 10000.0f;
    static constexpr float WaveWidth = 0.35f;

    static const int32_t WorldToBoardId;
    static const int32_t BoardToWorldId;
    static const int32_t FlattenId;
    static const int32_t WorldToModelId;
    static const int32_t WindowId;
    static const int32_t ViewId;
    static const int32_t ClipId;
    static const int32_t VcDirId;
    static const int32_t FingerId;
    static const int32_t FingerFloorId;
    static const int32_t FogId;
    static const int32_t ProjectId;
    static const int32_t PivotRiseId;
    static const int32_t LayerId;
    static const int32_t CutColorId;

    // The board transform doubles as the world transform.
    static void Apply(const View::ViewFrame& frame, const Platform::SceneNode* board);
    // A missing board transform writes the identity state; a missing world transform is the board's.
    static void Apply(const View::ViewFrame& frame, const Platform::SceneNode* board, const Platform::SceneNode* world);
    static void ApplyIdentity();
    static bool IsViewApplied() noexcept { return _viewApplied; }

    // NaN gives 1; the value clamped to 0 .. 1 otherwise.
    static float Rise(double rise) noexcept;
    // 1 strictly between SCREEN and HOLO, else 0.
    static float ScanStrength(float rise) noexcept;
    // The virtual camera's forward direction in board space; theta outside 0 < theta <= 90 (or
    // NaN) is taken as 55 degrees.
    static Platform::Vector3 VirtualCameraForwardBoard(double thetaDeg) noexcept;
    static Platform::Matrix4x4 ToMatrix(const View::ViewMat4& m) noexcept;

    // The depth-precision emulation of the editor; always false elsewhere, where writing does nothing.
    static bool D24Emulation() noexcept;
    static void SetD24Emulation(bool on);

private:
    static inline bool _viewApplied = false;
};

} // namespace Duskvane::Presentation
