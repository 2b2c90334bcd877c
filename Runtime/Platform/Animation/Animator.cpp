/*
 * Advances a model's animation graph in each late update and handles the link between the two. The
 * alive flag stored by Attach makes Graph() answer null once that flag reads false, so the
 * component never follows a stale graph pointer.
 */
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
    // Clears the graph's output under its current name, so the graph is not left aimed at a
    // destroyed component.
    if (AnimationGraph* graph = Graph(); graph != nullptr)
    {
        graph->SetOutput(graph->OutputName(), nullptr);
    }
}

void Animator::Attach(AnimationGraph* graph)
{
    _graph = graph;
    _graphAlive = graph != nullptr ? graph->_alive : nullptr;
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
    AnimationGraph* graph = Graph();
    if (graph == nullptr || !graph->IsPlaying())
    {
        return;
    }
    // AlwaysAnimate skips the renderer search; otherwise a hidden model still gets the frame's
    // time, with pose false.
    const bool pose = _culling == AnimatorCulling::AlwaysAnimate || ModelVisible();
    graph->Evaluate(Time::DeltaTime(), pose);
}

} // namespace Duskvane::Platform
