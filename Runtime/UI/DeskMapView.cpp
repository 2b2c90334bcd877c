/*
 * Builds a framed panel mesh and a RadarView picture as two child nodes of the component's own
 * node, so that showing or hiding that node covers both. Attach creates the node and runs
 * Initialize, which makes the frame mesh, hangs it in the scene, tints it and then sets up the
 * radar. The radar pointer doubles as the mark that the view is built. On destruction the frame
 * object and its mesh are taken down here, in that order.
 */
#include "UI/DeskMapView.h"

#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "UI/RadarView.h"
#include "UI/UiLitShapes.h"
#include "UI/UiMaterials.h"
#include "UI/UiObjects.h"
#include "UI/UiPalette.h"

namespace Duskvane::UI
{

namespace
{

constexpr Platform::Color NoEmission{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace

DeskMapView::DeskMapView() = default;
DeskMapView::~DeskMapView() = default;

// The outer size comes to 0.322 x 0.192 m, so the cap of 30 % of the smaller side, 0.0576 m,
// leaves the 0.011 m band at its full width.
FrameShape DeskMapView::Frame()
{
    const Platform::Vector2 outer = OuterSize();
    return FrameShape::For(PanelHeight, FrameBand, FrameRise, outer.x, outer.y);
}

DeskMapView* DeskMapView::Attach(Platform::SceneNode& parent, Platform::Vector3 localPosition)
{
    Platform::SceneNode* node = parent.GetScene().CreateNode("DeskMapView", &parent);
    node->SetLocalPose(localPosition, Platform::Quaternion::Identity());
    auto* view = node->AddComponent<DeskMapView>();
    view->Initialize();
    return view;
}

void DeskMapView::Initialize()
{
    if (IsInitialized())
    {
        return;
    }
    // The block must exist before TintLit below, which is handed a reference to it.
    _block = std::make_unique<Platform::PropertyBlock>();

    const Platform::Vector2 outer = OuterSize();
    _builder.Clear();
    UiLitShapes::FramedPanel(_builder, 0.0f, 0.0f, outer.x, outer.y, Corner, Frame(), CornerSegments);
    _frameMesh = _builder.ToMesh("DeskMapFrame");

    Platform::Scene& scene = Node().GetScene();
    _frameRoot = scene.CreateNode("Frame", &Node());
    Platform::MeshFilter* filter = nullptr;
    _frame = UiObjects::CreateMeshObject("Plate", _frameRoot, _frameMesh.get(), UiMaterials::Lit(), filter);
    UiMaterials::TintLit(_frame, *_block, PanelColor, UiPalette::Groove, NoEmission);

    Platform::SceneNode* picture = scene.CreateNode("Picture", &Node());
    auto* radar = picture->AddComponent<RadarView>();
    radar->Initialize(WindowWidth, WindowDepth, PanelHeight);
    // Stored last, because IsInitialized tests this pointer and a later Initialize returns early
    // on it.
    _radar = radar;
}

void DeskMapView::SetVisible(bool visible)
{
    if (Node().ActiveSelf() != visible)
    {
        Node().SetActive(visible);
    }
}

void DeskMapView::OnDestroy()
{
    // The frame object goes first: its renderer draws the mesh. The picture's radar frees its
    // own meshes, materials and textures.
    UiObjects::DestroySafe(_frameRoot);
    _frameRoot = nullptr;
    _frame = nullptr;
    UiObjects::DestroySafe(_frameMesh);
}

} // namespace Duskvane::UI
