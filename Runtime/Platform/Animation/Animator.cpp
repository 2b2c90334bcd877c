#include "Platform/Animation/Animator.h"

#include "Platform/Animation/AnimationGraph.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"

#include <vector>

namespace Duskvane::Platform
{

std::string ToString(AnimatorCulling value)
{
    switch (value)
    {
    case AnimatorCulling::AlwaysAnimate: return "AlwaysAnimate";
    case AnimatorCulling::CullUpdateTransforms: return "CullUpdateTransforms";
    }
    return std::to_string(static_cast<int>(value));
}

Animator::~Animator()
{
    if (_graph != nullptr)
    {
        _graph->SetOutput(_graph->OutputName(), nullptr);
    }
}

bool Animator::ModelVisible() const
{
    std::vector<Renderer*> renderers;
    Node().GetComponentsInChildren(renderers, false);
    for (const Renderer* renderer : renderers)
    {
        if (renderer->IsDrawing() && renderer->DrawnMesh() != nullptr)
        {
            return true;
        }
    }
    return false;
}

void Animator::LateUpdate()
{
    if (_graph == nullptr || !_graph->IsPlaying())
    {
        return;
    }
    const bool pose = _culling == AnimatorCulling::AlwaysAnimate || ModelVisible();
    _graph->Evaluate(Time::DeltaTime(), pose);
}

} // namespace Duskvane::Platform
