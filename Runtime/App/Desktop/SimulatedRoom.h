#pragma once
// The desktop host's stand-in for the real room: a floor, walls and a table drawn first as the
// passthrough backdrop, and the same table as a saved table anchor in the simulated room data,
// so that the saved-table path of the placement flow finds it where it is drawn.

#include "Platform/Math/Vector2.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/Component.h"

#include <memory>
#include <vector>

namespace Duskvane::Platform
{
class Material;
class SavedRoomData;
} // namespace Duskvane::Platform

namespace Duskvane::App
{

class SimulatedRoom : public Platform::Component
{
public:
    // The table top: its centre (the top surface), its size across (x) and along (z), metres.
    static constexpr Platform::Vector3 TableTopCentre{0.0f, 0.75f, 0.55f};
    static constexpr Platform::Vector2 TableTopSize{1.2f, 0.8f};
    // Drawn before everything else, as the passthrough picture is.
    static constexpr int32_t BackdropQueue = 1000;

    // Adds the room anchor and its table child (labelled "TABLE", locatable, with its plane
    // bounds) to the room data.
    static void AddSavedTable(Platform::SavedRoomData& room);

    // --- Component -------------------------------------------------------------------------
    // Builds the floor, walls and table under the node.
    void Awake() override;

private:
    Platform::Material* MakeMaterial(float r, float g, float b);
    void AddBox(const char* name, Platform::Vector3 centre, Platform::Vector3 size, Platform::Material* material);

    std::vector<std::unique_ptr<Platform::Material>> _materials;
};

} // namespace Duskvane::App
