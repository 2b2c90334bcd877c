// The presenter's view hooks: following the screen-flatten switch and the frame of the view.

#include "Presentation/BoardPresenter.h"

#include "Platform/Math/Matrix4x4.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshFilter.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/View/ViewUniforms.h"
#include "View/ScreenFlatten.h"
#include "View/ViewCulling.h"
#include "View/ViewFeatures.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

// Follows the feature switch and acts only when it differs from the stored mode. The new mode is
// stored before the calls below, because SetCurtainRise reads it.
void BoardPresenter::SyncFlattenMode()
{
    const bool on = View::ViewFeatures::ScreenFlatten();
    if (!_initialized || on == _flattenView)
    {
        return;
    }
    _flattenView = on;
    if (!on)
    {
        // Back in the plain view, the rise is full and the direction toward the virtual camera
        // points straight up, replacing what SetScreenView last stored.
        _screenRise = 1.0f;
        _towardVc = {0.0f, 1.0f, 0.0f};
    }
    SyncViewMode(on);
    if (_fx != nullptr && _fx->Node() != nullptr)
    {
        _fx->Node()->SetLocalPosition({0.0f, on ? _reliefLift : 0.0f, 0.0f});
    }
    SyncChartSea(on);
}

void BoardPresenter::SyncViewMode(bool on)
{
    if (_materials != nullptr)
    {
        for (Platform::Material* m : {_materials->TableOverlay(), _materials->Effects(), _materials->TopOverlay(),
                                      _materials->Miniature(), _materials->MiniatureFlash()})
        {
            ViewClipMaterials::SetKeyword(m, on);
        }
    }
    // Switching off drops the frame and what was derived from it. Switching on sets no frame:
    // ViewDive and EmitTableTop wait until OnViewFrame delivers one.
    if (!on)
    {
        _hasViewFrame = false;
        SyncOverlayDepth(false);
        SyncScreenBorder(false);
        ResetViewCulling();
        SetCurtainRise(0.0);
    }
}

// Takes the rise and the camera direction from the frame, then hands it on to be stored. The
// forward vector is negated because _towardVc points from the board to the camera.
void BoardPresenter::SetScreenView(const View::ViewFrame& frame)
{
    _screenRise = ViewUniforms::Rise(frame.Rise);
    const Platform::Vector3 forward = ViewUniforms::VirtualCameraForwardBoard(frame.ThetaDeg);
    _towardVc = {-forward.x, -forward.y, -forward.z};
    OnViewFrame(frame);
}

} // namespace Duskvane::Presentation
