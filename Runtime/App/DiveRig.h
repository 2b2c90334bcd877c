#pragma once
// Drives the "World" root through DIVE. When DIVE starts it latches what the dive pose needs
// (the HOLO pose, the head and the real floor, the viewport centre, the ground under a vantage
// 6 logical metres behind it, the scale and the heading) and places the command post there; every
// frame it writes the pose of the dive amount; when DIVE ends it puts back the HOLO pose wherever
// nobody else moved the world root meanwhile. A vantage jump relatches around a new centre. Also
// keeps the player's preferred dive style between runs.

#include "App/DiveGroundResult.h"
#include "App/DiveLocalPose.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Scene/SceneRef.h"
#include "View/DivePoseInputs.h"
#include "View/DiveStyle.h"
#include "View/ViewMat4.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{
class CameraRig;
class Preferences;
class SceneNode;
} // namespace Duskvane::Platform

namespace Duskvane::View
{
class IHeightField;
}

namespace Duskvane::App
{

class CommandPost;

class DiveRig
{
public:
    // --- Tuning ----------------------------------------------------------------------------------
    static constexpr double KDive = 6.0; // world metres per logical metre in DIVE
    static constexpr double DefaultEyeAboveFloorM = 1.2;
    static constexpr double GroundLiftModelM = 0.002;
    static constexpr int FootprintSamplesX = 7;
    static constexpr int FootprintSamplesZ = 5;
    static constexpr std::string_view StylePrefKey = "duskvane.diveStyle";
    static constexpr double DefaultModelPerLogical = 0.025;
    // The post's floor stands this far above the ground, logical metres.
    static constexpr double PostFloorL = 0.1;

    // What the game host gathers for a latch.
    struct LatchInputs
    {
        bool HasCentre = false;
        double CentreX = 0.0; // viewport centre, logical metres
        double CentreZ = 0.0;
        const View::IHeightField* Field = nullptr;
        double PlainHeightL = std::numeric_limits<double>::quiet_NaN(); // not measured yet
        double ModelPerLogical = DefaultModelPerLogical;
        double WindowWidthM = 0.0; // the board rectangle on the table
        double WindowDepthM = 0.0;
        double MapWidthL = 0.0;
        double MapDepthL = 0.0;
        bool HasViewWorld = false;
        View::ViewMat4 ViewWorldMatrix = View::ViewMat4::Identity; // the world root's HOLO local matrix
    };

    DiveRig(Platform::SceneNode* world, Platform::SceneNode* head, Platform::CameraRig* rig);
    ~DiveRig();
    DiveRig(const DiveRig&) = delete;
    DiveRig& operator=(const DiveRig&) = delete;

    // --- The preferred style (kept in "duskvane.diveStyle": 1 Blink, anything else Swoop) ---------
    static View::DiveStyle PreferredStyle();
    // Written, and saved at once, only when it changes.
    static void SetPreferredStyle(View::DiveStyle style);
    // The store the style lives in (null: the process-wide one); forgets the value read so far.
    static void UsePreferences(Platform::Preferences* store) noexcept;
    static Platform::Preferences* PreferenceStore() noexcept { return s_store; }

    // --- Driving ---------------------------------------------------------------------------------
    // When DIVE starts.
    void Latch(const LatchInputs& inputs);
    // After a vantage jump; false when not latched or the world root is gone.
    bool Relatch(const LatchInputs& inputs);
    // Every frame of DIVE; a dive amount not above 0 releases.
    void Apply(double d, View::DiveStyle style);
    // Ends DIVE: the HOLO pose where nobody else changed it, the post hidden.
    void Release();

    // --- State -----------------------------------------------------------------------------------
    bool IsLatched() const noexcept { return _latched; }
    bool Owning() const noexcept { return _owning; }
    double Dive() const noexcept { return _d; }
    double ScaleBlend() const noexcept { return _e; }
    View::DiveStyle Style() const noexcept { return _style; }
    const View::DivePoseInputs& Inputs() const noexcept { return _inputs; }
    const View::ViewMat4& HoloWorld() const noexcept { return _holo; }
    Platform::Vector3 VantageLocal() const noexcept { return _vantageLocal; }
    CommandPost* Post() const noexcept { return _post.Get(); }
    const DiveGroundResult& Ground() const noexcept { return _ground; }
    Platform::Vector3 HoloPos() const noexcept;
    Platform::Quaternion HoloRot() const noexcept;
    const DiveLocalPose& HoloLocal() const noexcept { return _holoLocal; }
    double CentreX() const noexcept { return _centreX; }
    double CentreZ() const noexcept { return _centreZ; }
    std::string_view CentreSource() const noexcept { return _centreSource; }
    std::string_view FloorSource() const noexcept { return _floorSource; }
    double FloorY() const noexcept { return _floorY; }
    int32_t LatchCount() const noexcept { return _latchCount; }
    int32_t RelatchCount() const noexcept { return _relatchCount; }
    // The line a latch logs after "[DiveRig] latch ".
    std::string LatchLine() const;
    // The latch state, counters, world-root pose and post for development tools.
    std::string Status() const;

private:
    void TakeHolo(const LatchInputs& inputs);
    void MeasureCentre(const LatchInputs& inputs);
    void MeasureVantage(const LatchInputs& inputs);
    void PlacePost();
    void WriteWorld(const View::ViewMat4& world);
    void WriteLocal(Platform::Vector3 position, const Platform::Quaternion& rotation,
                    Platform::Vector3 scale);
    static DiveLocalPose ReadLocal(const Platform::SceneNode& node) noexcept;

    static int32_t s_preferredStyle; // -1 until read
    static Platform::Preferences* s_store;

    Platform::SceneRef<Platform::SceneNode> _world;
    Platform::SceneRef<Platform::SceneNode> _head;
    Platform::CameraRig* _rig = nullptr;
    Platform::SceneRef<CommandPost> _post;
    bool _latched = false;
    bool _owning = false;
    bool _wrote = false;
    DiveLocalPose _holoLocal;
    DiveLocalPose _wroteLocal;
    bool _holoFromView = false;
    View::ViewMat4 _holo = View::ViewMat4::Identity;
    View::DivePoseInputs _inputs;
    Platform::Vector3 _vantageLocal;
    double _modelPerLogical = DefaultModelPerLogical;
    double _centreX = 0.0;
    double _centreZ = 0.0;
    double _floorY = 0.0;
    double _groundL = 0.0;
    DiveGroundResult _ground;
    std::string _centreSource = "-";
    std::string _floorSource = "-";
    std::string_view _groundSource = "-";
    double _d = 0.0;
    double _e = 0.0;
    View::DiveStyle _style = View::DiveStyle::Swoop;
    int32_t _latchCount = 0;
    int32_t _relatchCount = 0;
};

} // namespace Duskvane::App
