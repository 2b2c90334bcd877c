/*
 * Draws two flat rectangles on the table out of thin scaled cubes, all children of this
 * component's node. Build clears the old bars, makes the material on first use and calls Rectangle
 * once for the board and once for the rail; Rectangle places its four sides through Bar. The
 * material outlives the bars and serves later builds.
 */
#include "App/BoardDebugOutline.h"

#include "App/AppShaders.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Primitives.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

#include <vector>

namespace Duskvane::App
{

BoardDebugOutline::BoardDebugOutline() = default;
BoardDebugOutline::~BoardDebugOutline() = default;

void BoardDebugOutline::Build(const Interaction::BoardLayout& layout, Platform::Color boardColour,
                              Platform::Color railColour)
{
    // The pointers are copied out first because detaching a child changes the count and indices
    // that this loop runs on.
    std::vector<Platform::SceneNode*> children;
    for (int32_t i = 0; i < Node().ChildCount(); ++i)
    {
        children.push_back(Node().GetChild(i));
    }
    for (Platform::SceneNode* child : children)
    {
        // Detached first, so that the new bars are the only children even while the old ones
        // wait for the end of the frame.
        child->SetParent(nullptr, false);
        GetScene().Destroy(child);
    }
    if (_material == nullptr)
    {
        std::shared_ptr<const Platform::Shader> shader = AppShaders::Unlit();
        if (shader == nullptr)
        {
            // The old bars are already gone here, so no outline remains until a later Build finds
            // the shader.
            return;
        }
        _material = std::make_unique<Platform::Material>(shader, "BoardDebugOutline");
    }
    Rectangle(0.0f, 0.0f, static_cast<float>(layout.BoardSizeU()), static_cast<float>(layout.BoardSizeV()),
              boardColour);
    // The board's minimum corner is the origin here: with the board from U -0.3, a rail starting
    // at U 0.1 is drawn from x 0.4.
    const Interaction::TableRect rail = layout.RailRect();
    Rectangle(static_cast<float>(rail.MinU - layout.BoardMinU()), static_cast<float>(rail.MinV - layout.BoardMinV()),
              static_cast<float>(rail.SizeU()), static_cast<float>(rail.SizeV()), railColour);
}

void BoardDebugOutline::Rectangle(float x, float z, float width, float depth, Platform::Color colour)
{
    Bar({x + width / 2.0f, Lift, z}, {width, 0.0012f, Line}, colour);
    Bar({x + width / 2.0f, Lift, z + depth}, {width, 0.0012f, Line}, colour);
    Bar({x, Lift, z + depth / 2.0f}, {Line, 0.0012f, depth}, colour);
    Bar({x + width, Lift, z + depth / 2.0f}, {Line, 0.0012f, depth}, colour);
}

void BoardDebugOutline::Bar(Platform::Vector3 centre, Platform::Vector3 size, Platform::Color colour)
{
    Platform::SceneNode* bar = Platform::Primitives::Create(GetScene(), Platform::PrimitiveType::Cube, "OutlineBar", &Node());
    bar->SetLocalPosition(centre);
    bar->SetLocalScale(size);
    auto* renderer = bar->GetComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(_material.get());
    // The colour sits in a block for each bar, so both rectangles can share one material.
    Platform::PropertyBlock block;
    block.SetColor(Platform::ShaderProperty::ToId("_BaseColor"), colour);
    renderer->SetPropertyBlock(block);
}

} // namespace Duskvane::App
