#pragma once
// The desk map: in DIVE the player gives orders on a larger radar picture in a dark glass
// frame laid on the real desk, seen through the window cut into the dive scene. The picture is
// an ordinary RadarView with a 0.3 x 0.17 m window; the game host creates the panel once,
// then moves, shows and hides it as the desk map is wanted and draws the radar plot into it.
//
// Local frame: origin at the panel's centre, x along its width, z along its depth, y up.
#include "Platform/Math/Color.h"
#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Scene/Component.h"
#include "UI/FrameShape.h"
#include "UI/UiMeshBuilder.h"

#include <memory>

namespace Duskvane::Platform
{
class Mesh;
class MeshRenderer;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::UI
{

class RadarView;

class DeskMapView : public Platform::Component
{
public:
    DeskMapView();
    ~DeskMapView() override;

    // --- Proportions (metres) --------------------------------------------------------------------
    static constexpr float WindowWidth = 0.3f;
    static constexpr float WindowDepth = 0.17f;
    // Frame width on each side of the picture.
    static constexpr float FrameBand = 0.011f;
    static constexpr float PanelHeight = 0.003f;
    static constexpr float FrameRise = 0.002f;
    static constexpr float Corner = 0.008f;
    static constexpr int32_t CornerSegments = 6;
    // The same dark glass as the deck's panels.
    static constexpr Platform::Color PanelColor{0.078f, 0.149f, 0.161f, 0.35f};

    // The window with the frame band on both sides, whether or not a desk map exists: the
    // table UI reserves this much room.
    static constexpr Platform::Vector2 OuterSize() noexcept
    {
        return {WindowWidth + 2.0f * FrameBand, WindowDepth + 2.0f * FrameBand};
    }
    // The frame's profile.
    static FrameShape Frame();

    // A "DeskMapView" object under the parent at that position (identity rotation), built.
    static DeskMapView* Attach(Platform::SceneNode& parent, Platform::Vector3 localPosition);
    // Builds the frame and the picture; nothing once built.
    void Initialize();
    // The picture's radar exists.
    bool IsInitialized() const noexcept { return _radar != nullptr; }
    // Activates or deactivates the view's object, written only on change.
    void SetVisible(bool visible);

    // The picture; null before Initialize.
    RadarView* Radar() const noexcept { return _radar; }
    void SetRadar(RadarView* radar) noexcept { _radar = radar; }

    // --- Inspection ----------------------------------------------------------------------------
    Platform::Mesh* FrameMesh() const noexcept { return _frameMesh.get(); }
    Platform::MeshRenderer* Plate() const noexcept { return _frame; }

protected:
    void OnDestroy() override;

private:
    Platform::SceneNode* _frameRoot = nullptr;
    std::unique_ptr<Platform::Mesh> _frameMesh;
    Platform::MeshRenderer* _frame = nullptr;
    std::unique_ptr<Platform::PropertyBlock> _block;
    UiMeshBuilder _builder;
    RadarView* _radar = nullptr;
};

} // namespace Duskvane::UI
