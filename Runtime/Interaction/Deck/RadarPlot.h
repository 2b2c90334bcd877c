#pragma once
// What the radar picture shows: the scenario's fixed marks (deposits and the relay), a mark
// per structure and unit gathered every frame, the map area in view, and short-lived pings
// that draw the eye to a place. Every array is made in the constructor; gathering, pinging and
// advancing allocate nothing.

#include "Contracts/Enums.h"
#include "Interaction/Deck/RadarMark.h"
#include "Interaction/Deck/RadarPing.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Duskvane
{
class ISimulationView;
struct ScenarioDef;
} // namespace Duskvane

namespace Duskvane::View
{
class MapViewport;
}

namespace Duskvane::Interaction
{

class RadarPlot
{
public:
    static constexpr int32_t DefaultCapacity = 512;
    static constexpr int32_t StaticCapacity = 64;
    static constexpr int32_t PingCapacity = 6;
    static constexpr double MergeRadiusM = 6.0; // logical metres
    static constexpr double RepeatS = 2.5;
    static constexpr double MinIntervalS = 0.2;
    static constexpr int32_t PingKinds = 3;

    explicit RadarPlot(int32_t capacity = DefaultCapacity);

    double MapWidthM() const noexcept { return _mapWidthM; }
    double MapDepthM() const noexcept { return _mapDepthM; }
    bool HasMap() const noexcept { return _mapWidthM > 0.0 && _mapDepthM > 0.0; }
    int32_t Capacity() const noexcept { return static_cast<int32_t>(_marks.size()); }
    int32_t StaticCount() const noexcept { return _staticCount; }
    int32_t MarkCount() const noexcept { return _markCount; }
    int32_t PingCount() const noexcept { return _pingCount; }
    int32_t Dropped() const noexcept { return _dropped; }
    bool HasViewRect() const noexcept { return _hasViewRect; }
    float ViewU0() const noexcept { return _viewU0; }
    float ViewV0() const noexcept { return _viewV0; }
    float ViewU1() const noexcept { return _viewU1; }
    float ViewV1() const noexcept { return _viewV1; }

    // Starts the plot over for a map of that size (no map unless both are above 0 and finite).
    void SetMap(double widthM, double depthM) noexcept;
    // The scenario's map, its deposits as Alloy fields and its relay as the uplink.
    void SetScenario(const ScenarioDef* scenario) noexcept;

    // The index of the new static mark, or -1 (no map, 64 already, or a non-finite point).
    int32_t AddStatic(RadarMarkKind kind, double x, double z, RadarTeam team, double sizeM) noexcept;
    void SetStaticTeam(int32_t index, RadarTeam team) noexcept;
    RadarMark GetStatic(int32_t index) const noexcept;

    // The statics, then every structure, then every unit, at the blend between the last two
    // ticks; what does not fit is counted in Dropped.
    void Gather(const ISimulationView* sim, double tickAlpha);
    RadarMark GetMark(int32_t index) const noexcept;
    static RadarTeam TeamOf(Side side) noexcept;

    // The view rectangle in logical metres, clipped to the map.
    void SetViewRect(double x0, double z0, double x1, double z1) noexcept;
    // The viewport's visible area around its centre; no viewport clears the rectangle.
    void SetViewRect(const View::MapViewport* viewport) noexcept;
    void ClearViewRect() noexcept;

    // A ping at a map point (logical metres) at a time in seconds; false when refused (off the
    // map, too soon after one of its kind, or close to a live one of its kind).
    bool Ping(double x, double z, RadarPingKind kind, double nowS) noexcept;
    void Advance(double nowS) noexcept;
    RadarPing GetPing(int32_t index) const noexcept;

private:
    double _mapWidthM = 0.0;
    double _mapDepthM = 0.0;
    std::array<RadarMark, StaticCapacity> _statics{};
    int32_t _staticCount = 0;
    std::vector<RadarMark> _marks;
    int32_t _markCount = 0;
    int32_t _dropped = 0;
    bool _hasViewRect = false;
    float _viewU0 = 0.0f;
    float _viewV0 = 0.0f;
    float _viewU1 = 0.0f;
    float _viewV1 = 0.0f;

    std::array<double, PingCapacity> _pingX{};
    std::array<double, PingCapacity> _pingZ{};
    std::array<double, PingCapacity> _pingBorn{};
    std::array<RadarPingKind, PingCapacity> _pingKind{};
    int32_t _livePings = 0;
    std::array<RadarPing, PingCapacity> _pings{};
    int32_t _pingCount = 0;
    double _now;
    std::array<double, PingKinds> _lastPing{};
};

} // namespace Duskvane::Interaction
