// The lasso and the finger cursor drawn on the real table over the flattened picture: the
// "TableTop" batch under the board root, whose points are already where the picture shows them.

#include "Presentation/BoardPresenter.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Scene/SceneNode.h"
#include "Presentation/RenderSetup.h"
#include "Presentation/Terrain/TerrainCurtain.h"

namespace Duskvane::Presentation
{

Platform::SceneNode* BoardPresenter::TableRootOrFallback() const noexcept
{
    if (Platform::SceneNode* root = _tableRoot.Get())
    {
        return root;
    }
    if (Platform::SceneNode* parent = Node().Parent())
    {
        return parent;
    }
    return &Node();
}

void BoardPresenter::SetTableRoot(Platform::SceneNode* root)
{
    if (root != _tableRoot.Get())
    {
        _tableRoot = root;
    }
    if (_tableTop == nullptr)
    {
        return;
    }
    Platform::SceneNode* node = _tableTop->Node();
    Platform::SceneNode* parent = TableRootOrFallback();
    if (node != nullptr && node->Parent() != parent)
    {
        node->SetParent(parent, false);
    }
}

Platform::Vector3 BoardPresenter::GroundImageBoard(LogicalPoint p, float y) const noexcept
{
    const Platform::Vector3 local = SimToLocal(p, 0.0f);
    // Without a ground (the plain relief) the relief's corner heights are the ground, as for the
    // miniatures.
    const float ground = _ground.has_value() ? _ground->Relief(local.x, local.z) : UnitGround(local.x, local.z);
    const View::ViewVec3 board = _viewFrame.ModelToBoard({local.x, ground + _reliefLift, local.z});
    const View::ViewVec3 image = _viewFrame.ForwardBoardFromBoard(_viewFlatten, board, board.Z);
    return {static_cast<float>(image.X), y, static_cast<float>(image.Z)};
}

bool BoardPresenter::EnsureTableTop()
{
    if (_tableTop != nullptr)
    {
        return true;
    }
    if (_materials == nullptr || _materials->TopOverlay() == nullptr)
    {
        return false;
    }
    auto material = std::make_unique<Platform::Material>(*_materials->TopOverlay());
    material->SetName(std::string(TableTopMaterialName));
    RenderSetup::MarkGenerated(material.get());
    // The points are placed where the picture shows them already: no clip, no projection, and
    // drawn over the picture.
    ViewClipMaterials::SetKeyword(material.get(), false);
    material->SetFloat(PresentationMaterials::ProjectId, 0.0f);
    if (!_materials->UsingFallback())
    {
        material->SetFloat(RenderSetup::ZTestId, PresentationMaterials::CompareAlways);
    }
    _tableTop = std::make_unique<OverlayBatch>(std::string(TableTopName), TableRootOrFallback(), material.get(),
                                               TableTopVertices, TableTopIndices,
                                               Platform::Bounds({0.5f, 0.05f, 0.3f}, {3.0f, 0.4f, 2.0f}));
    _tableTopMaterial = std::move(material);
    return true;
}

bool BoardPresenter::EmitTableTop(float cursorFlash)
{
    if (!_flattenView || !_hasViewFrame || _overlays == nullptr || !EnsureTableTop())
    {
        if (_tableTop != nullptr)
        {
            _tableTop->Begin();
            _tableTop->End();
        }
        return false;
    }
    _tableTop->Begin();
    // In the dive the player stands inside the battle: nothing is drawn on the table.
    if (!(_viewFrame.Dive > 0.0))
    {
        const int32_t count = CopyLassoToBoard(TableTopLassoHeight);
        _overlays->EmitLassoAt(*_tableTop, _lassoBoard, count);
        if (_cursorVisible)
        {
            const Platform::Vector3 at =
                _fingerBoardSet ? Platform::Vector3(_fingerBoard.x, TableTopCursorHeight, _fingerBoard.z)
                                : GroundImageBoard(_cursorPoint, TableTopCursorHeight);
            _overlays->EmitCursorAt(*_tableTop, at, _cursorHeight, _cursorContact, cursorFlash);
        }
    }
    _tableTop->End();
    return true;
}

void BoardPresenter::DestroyStaleTableTop()
{
    Platform::SceneNode* root = TableRootOrFallback();
    if (root == nullptr || root == &Node())
    {
        return;
    }
    // Only leftovers of an earlier edit-time build carry the mark; the batch of a running game
    // does not.
    for (int32_t i = root->ChildCount() - 1; i >= 0; --i)
    {
        Platform::SceneNode* child = root->GetChild(i);
        if (child->Generated() && child->Name() == TableTopName)
        {
            RenderSetup::DestroySafe(child);
        }
    }
}

void BoardPresenter::TeardownViewHooks(bool destroyObjects)
{
    ReleaseBatch(_tableTop, destroyObjects);
    RenderSetup::DestroySafe(_tableTopMaterial);
    // The curtain lives on the terrain object, which goes with the relief.
    _curtain = nullptr;
    _hasCurtainWindow = false;
    _seaGrid = nullptr;
    _chartSeaOwn = nullptr;
}

} // namespace Duskvane::Presentation
