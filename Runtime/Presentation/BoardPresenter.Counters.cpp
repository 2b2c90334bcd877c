// The presenter's performance counters and state queries: plain reads for the performance probe
// and the debug tools, 0 or empty before a board is built.

#include "Presentation/BoardPresenter.h"

#include "Platform/Render/MeshRenderer.h"
#include "Presentation/Effects/FxRenderer.h"
#include "Presentation/EntityVisual.h"

#include <algorithm>

namespace Duskvane::Presentation
{

int32_t BoardPresenter::PerfPiecesDrawn() const noexcept
{
    if (!_initialized)
    {
        return 0;
    }
    if (!_flattenView)
    {
        return static_cast<int32_t>(_active.size() + _wrecks.size());
    }
    // A wreck keeps the culling of its last live frame: one culled outside the view window is
    // not drawn and must not be counted as drawn.
    const auto culled = std::count_if(_wrecks.begin(), _wrecks.end(),
                                      [](const EntityVisual* w)
                                      { return w->Renderer != nullptr && w->Renderer->ForcedOff(); });
    return static_cast<int32_t>(_visible.size() + _wrecks.size()) - static_cast<int32_t>(culled);
}

int32_t BoardPresenter::PerfFxVertices() const noexcept
{
    if (!_initialized)
    {
        return 0;
    }
    int32_t count = _fx != nullptr ? _fx->VertexCount() : 0;
    if (_fxRenderer != nullptr && !_fxRenderer->Headless())
    {
        count += _fxRenderer->Clip().VertexCount() + _fxRenderer->Additive().VertexCount() +
                 _fxRenderer->Multiply().VertexCount();
    }
    return count;
}

bool BoardPresenter::IsAnimating() const noexcept
{
    return _initialized && (!_fade.Settled() || _groundSettling || _effects->ActiveCount() > 0 ||
                            _effects->ActiveV3Count() > 0 || _cursorFlash > 0.0f);
}

int32_t BoardPresenter::DroppedOverlayPrimitives() const noexcept
{
    int32_t dropped = 0;
    for (const OverlayBatch* batch : {_table.get(), _top.get(), _fx.get()})
    {
        dropped += batch != nullptr ? batch->DroppedPrimitives() : 0;
    }
    return dropped;
}

Platform::Vector2 BoardPresenter::BoardSizeMeters() const noexcept
{
    return _geo != nullptr ? Platform::Vector2(_geo->WidthMeters(), _geo->DepthMeters())
                           : Platform::Vector2(0.0f, 0.0f);
}

} // namespace Duskvane::Presentation
