// Which miniatures show their reduced-detail mesh: all of them together in the flattened view's
// picture, by the picture's zoom and with hysteresis; each by its distance to the eye in the
// dive. Outside the flattened layered look every miniature shows its full mesh.

#include "Presentation/BoardPresenter.h"

#include "Presentation/Pieces/PieceLod.h"

#include <cmath>

namespace Duskvane::Presentation
{

void BoardPresenter::UpdateUnitLods()
{
    _lod1Shown = 0;
    if (_lookV3 && _flattenView && _hasViewFrame)
    {
        const bool dive = _viewFrame.Dive > 0.0;
        Platform::Vector3 eye{0.0f, 0.0f, 0.0f};
        if (dive)
        {
            eye = ViewerLocal();
        }
        else
        {
            _screenLod1 = PieceLod::ScreenNext(_screenLod1, _viewFrame.Zeta);
        }
        const float perLogical = _metersPerLogicalMeter > 0.0f ? 1.0f / _metersPerLogicalMeter : 0.0f;
        for (EntityVisual* v : _active)
        {
            if (v->IsHeadless())
            {
                continue;
            }
            bool lod1 = _screenLod1;
            if (dive)
            {
                const float dx = v->X - eye.x;
                const float dy = _reliefLift + v->BaseHeight - eye.y;
                const float dz = v->Z - eye.z;
                lod1 = PieceLod::DiveNext(v->Lod1Shown, perLogical * std::sqrt(dx * dx + dy * dy + dz * dz));
            }
            if (v->SetLod1(lod1))
            {
                ++_lod1Shown;
            }
        }
        UpdateObjectiveLods(true, dive, eye, perLogical);
        return;
    }
    _screenLod1 = false;
    for (EntityVisual* v : _active)
    {
        if (v->Lod1Shown)
        {
            v->SetLod1(false);
        }
    }
    UpdateObjectiveLods(false, false, {0.0f, 0.0f, 0.0f}, 0.0f);
}

} // namespace Duskvane::Presentation
