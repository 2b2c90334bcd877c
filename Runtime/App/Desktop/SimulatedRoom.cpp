/*
 * Builds a plain room out of stretched cube primitives and describes the same table as saved
 * anchors. AddSavedTable writes to the room data it is given and needs no instance or scene, while
 * Awake makes three materials and hangs the boxes under the component's node. Both take the table
 * from TableTopCentre and TableTopSize, so the drawn table and the anchor coincide as long as the
 * node itself is not moved, turned or scaled.
 */
#include "App/Desktop/SimulatedRoom.h"

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Rect.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Primitives.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/XR/SavedRoomData.h"

namespace Duskvane::App
{

namespace
{

constexpr Platform::AnchorUuid RoomId{0xD35C7, 1};
constexpr Platform::AnchorUuid TableId{0xD35C7, 2};
constexpr float TopThickness = 0.04f;
constexpr float LegSide = 0.06f;

} // namespace

void SimulatedRoom::AddSavedTable(Platform::SavedRoomData& room)
{
    Platform::SavedAnchor table;
    table.Uuid = TableId;
    table.Labels = Platform::AnchorLabels{true, "TABLE"};
    table.Locatable = true;
    table.Pose.Position = TableTopCentre;
    // A plane anchor's local Z is its normal: turned to point up.
    table.Pose.Rotation = Platform::Quaternion::AngleAxis(-90.0f, Platform::Vector3::Right());
    // The rectangle is given by its low corner and size, centred on the anchor: (-0.6, -0.4) with
    // 1.2 x 0.8. Being symmetric, it covers the table whichever way the turned local Y points.
    table.PlaneBounds = Platform::AnchorPlaneBounds{
        true, Platform::Rect(-0.5f * TableTopSize.x, -0.5f * TableTopSize.y, TableTopSize.x, TableTopSize.y)};
    room.Add(table);

    Platform::SavedAnchor layout;
    layout.Uuid = RoomId;
    layout.IsRoom = true;
    // The room refers to its table by id, so this must stay the Uuid given to the table above.
    layout.ChildIds = std::vector<Platform::AnchorUuid>{TableId};
    room.Add(layout);
}

Platform::Material* SimulatedRoom::MakeMaterial(float r, float g, float b)
{
    std::shared_ptr<const Platform::Shader> shader = Platform::ShaderLibrary::Find(Platform::ShaderLibrary::SimpleLitShaderName);
    if (shader == nullptr || !shader->IsSupported())
    {
        shader = Platform::ShaderLibrary::Find(Platform::ShaderLibrary::UnlitShaderName);
    }
    if (shader == nullptr)
    {
        return nullptr;
    }
    auto material = std::make_unique<Platform::Material>(shader, "Room");
    static const int32_t baseColor = Platform::ShaderProperty::ToId("_BaseColor");
    material->SetColor(baseColor, Platform::Color(r, g, b, 1.0f));
    material->SetRenderQueue(BackdropQueue);
    // The component owns the material and the boxes borrow the raw pointer. It survives growth of
    // the vector, since the material itself stays where it is on the heap.
    _materials.push_back(std::move(material));
    return _materials.back().get();
}

void SimulatedRoom::AddBox(const char* name, Platform::Vector3 centre, Platform::Vector3 size,
                           Platform::Material* material)
{
    Platform::SceneNode* node = Platform::Primitives::Create(GetScene(), Platform::PrimitiveType::Cube, name, &Node());
    node->SetLocalPosition(centre);
    node->SetLocalScale(size);
    // A null material (no shader found) leaves the cube with whatever the primitive came with.
    if (auto* renderer = node->GetComponent<Platform::MeshRenderer>(); renderer != nullptr && material != nullptr)
    {
        renderer->SetSharedMaterial(material);
    }
}

void SimulatedRoom::Awake()
{
    Platform::Material* floor = MakeMaterial(0.36f, 0.33f, 0.30f);
    Platform::Material* wall = MakeMaterial(0.70f, 0.68f, 0.62f);
    Platform::Material* wood = MakeMaterial(0.47f, 0.31f, 0.19f);
    // The floor's upper face lies at height 0: centre -0.05 plus half of 0.1.
    AddBox("Floor", {0.0f, -0.05f, 1.0f}, {6.0f, 0.1f, 6.0f}, floor);
    AddBox("Back wall", {0.0f, 1.4f, 3.0f}, {6.0f, 2.8f, 0.1f}, wall);
    AddBox("Left wall", {-3.0f, 1.4f, 1.0f}, {0.1f, 2.8f, 4.0f}, wall);
    AddBox("Right wall", {3.0f, 1.4f, 1.0f}, {0.1f, 2.8f, 4.0f}, wall);

    const Platform::Vector3 top = TableTopCentre;
    AddBox("Table top", {top.x, top.y - 0.5f * TopThickness, top.z}, {TableTopSize.x, TopThickness, TableTopSize.y},
           wood);
    // The legs fill the gap between floor and top: 0.75 - 0.04 = 0.71 high, centred at 0.355.
    const float legHeight = top.y - TopThickness;
    // Leg centres sit a full LegSide inside the edge, so 0.6 - 0.06 = 0.54 across and the outer
    // face at 0.57, 3 cm in from the edge.
    const float dx = 0.5f * TableTopSize.x - LegSide;
    const float dz = 0.5f * TableTopSize.y - LegSide;
    for (const float sx : {-1.0f, 1.0f})
    {
        for (const float sz : {-1.0f, 1.0f})
        {
            AddBox("Table leg", {top.x + sx * dx, 0.5f * legHeight, top.z + sz * dz}, {LegSide, legHeight, LegSide},
                   wood);
        }
    }
}

} // namespace Duskvane::App
