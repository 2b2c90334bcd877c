#pragma once
// Which part of the map the board window shows: a centre in logical metres and a zoom (board
// metres per model metre, 0.5 to 4). Moved by palm pans with coasting after release, a
// rubber-band border that lets the centre run 8 m past the map edge and up to 3 m beyond with
// growing resistance, timed jumps and zooms about a pivot; frozen while a touch owns the table.
// Keeps its own clock from the times it is given; never throws.

#include <array>

namespace Duskvane::View
{

class MapViewport
{
public:
    static constexpr double BorderM = 8.0;
    static constexpr double KBase = 0.025;
    static constexpr double DefaultZeta = 1.44;
    static constexpr double MinZeta = 0.5;
    static constexpr double MaxZeta = 4.0;
    static constexpr double StrategicZeta = 0.96;
    static constexpr double TacticalZeta = 1.44;
    static constexpr double CloseZetaCap = 2.4;
    static constexpr double CloseHeightBudgetM = 0.14;
    static constexpr double PanVelocityWindowSeconds = 0.08;
    static constexpr double FrictionPerSecond = 4.0;
    static constexpr double SpringRatePerSecond = 10.0;
    static constexpr double OutwardFrictionPerSecond = 20.0;
    static constexpr double OvershootM = 3.0;
    static constexpr double StopSpeed = 0.05;
    static constexpr double MaxReleaseSpeed = 150.0;
    static constexpr double DefaultJumpSeconds = 0.35;
    static constexpr int SampleCapacity = 16;
    static constexpr double SettleEpsilon = 0.0001;

    // A bad map size reads 24 x 16, a bad window size the map size x 0.025, a bad zoom 1.44;
    // the zoom is then clamped to 0.5..4 and the centre starts at the map's middle.
    MapViewport(double mapWidthM, double mapDepthM, double windowWidthM, double windowDepthM, double zeta) noexcept;

    // --- State (the setters bypass every rule below) ----------------------------------------
    double CentreX() const noexcept { return _centreX; }
    void SetCentreX(double v) noexcept { _centreX = v; }
    double CentreZ() const noexcept { return _centreZ; }
    void SetCentreZ(double v) noexcept { _centreZ = v; }
    double Zeta() const noexcept { return _zeta; }
    void SetZeta(double v) noexcept { _zeta = v; }
    double WindowWidthM() const noexcept { return _windowWidthM; }
    void SetWindowWidthM(double v) noexcept { _windowWidthM = v; }
    double WindowDepthM() const noexcept { return _windowDepthM; }
    void SetWindowDepthM(double v) noexcept { _windowDepthM = v; }
    double MapWidthM() const noexcept { return _mapWidthM; }
    double MapDepthM() const noexcept { return _mapDepthM; }

    double BoardMetersPerLogicalMeter() const noexcept { return _zeta * KBase; }
    // Logical metres the window shows.
    double VisibleWidth() const noexcept { return _windowWidthM / (_zeta * KBase); }
    double VisibleDepth() const noexcept { return _windowDepthM / (_zeta * KBase); }
    // The border box the centre rests in.
    double MinCentreX() const noexcept { return -BorderM; }
    double MinCentreZ() const noexcept { return -BorderM; }
    double MaxCentreX() const noexcept { return _mapWidthM + BorderM; }
    double MaxCentreZ() const noexcept { return _mapDepthM + BorderM; }

    double VelocityX() const noexcept { return _velX; }
    double VelocityZ() const noexcept { return _velZ; }
    bool IsJumping() const noexcept { return _jumping; }
    bool IsPanning() const noexcept { return _panning; }
    // Jumping, coasting, or springing back from beyond the border box.
    bool IsAnimating() const noexcept;
    bool OutsideBounds(double x, double z) const noexcept;

    // While frozen pans cannot start or move, jumps and zooms are ignored and Tick keeps only
    // the clock; freezing also stops any coasting.
    bool Frozen() const noexcept { return _frozen; }
    void SetFrozen(bool frozen) noexcept;

    // The close zoom at which the tallest piece (model metres) stays within 0.14 m of board.
    static double CloseZeta(double tallestModelHeightM) noexcept;

    // Each size replaced only when positive and finite.
    void SetWindow(double windowWidthM, double windowDepthM) noexcept;

    // --- Motion -----------------------------------------------------------------------------
    // A palm pan at table point (u, v), table metres.
    void BeginPan(double u, double v, double nowSeconds) noexcept;
    void UpdatePan(double u, double v, double nowSeconds) noexcept;
    void EndPan(double u, double v, double nowSeconds) noexcept;
    // To (x, z) clamped into the border box, over the given seconds or at once.
    void JumpTo(double x, double z, double seconds) noexcept;
    // Zooms by a factor keeping the pivot's place on the board.
    void ZoomAbout(double pivotX, double pivotZ, double factor) noexcept;
    void ZoomTo(double zeta) noexcept;
    // Advances jumps, coasting and spring-back to the given time.
    void Tick(double nowSeconds) noexcept;

    // --- Shapes of the motion ---------------------------------------------------------------
    // The rubber band: inside [lo, hi] the raw value; beyond by r, 3r / (r + 3) shown.
    static double Stretch(double raw, double lo, double hi) noexcept;
    static double Unstretch(double c, double lo, double hi) noexcept;
    // One axis of coasting over dt with spring-back beyond [lo, hi].
    static void Coast(double& pos, double& vel, double dt, double lo, double hi) noexcept;
    static double Clamp(double v, double lo, double hi) noexcept;
    static double ClampZeta(double z) noexcept;
    static double Positive(double v, double fallback) noexcept;
    static bool IsFinite(double v) noexcept;
    // Adds a pan sample; a non-finite time or one before the newest sample is ignored.
    void AddSample(double t, double u, double v) noexcept;

private:
    void ApplyPanPoint(double u, double v) noexcept;

    // Ring of pan samples: time, table u, table v.
    std::array<double, SampleCapacity> _sampleT{};
    std::array<double, SampleCapacity> _sampleU{};
    std::array<double, SampleCapacity> _sampleV{};
    int _sampleCount = 0;
    int _sampleHead = 0;

    // The pan under way: the last pan point and the dragged centre before the rubber band.
    bool _panning = false;
    double _panU = 0.0;
    double _panV = 0.0;
    double _rawX = 0.0;
    double _rawZ = 0.0;

    // Coasting velocity, logical m/s.
    double _velX = 0.0;
    double _velZ = 0.0;

    // The timed jump.
    bool _jumping = false;
    double _jumpFromX = 0.0;
    double _jumpFromZ = 0.0;
    double _jumpToX = 0.0;
    double _jumpToZ = 0.0;
    double _jumpSeconds = 0.0;
    double _jumpElapsed = 0.0;

    double _lastTick; // NaN until the first tick
    bool _frozen = false;

    double _centreX = 0.0;
    double _centreZ = 0.0;
    double _zeta = DefaultZeta;
    double _windowWidthM = 0.0;
    double _windowDepthM = 0.0;
    double _mapWidthM = 0.0;
    double _mapDepthM = 0.0;
};

} // namespace Duskvane::View
