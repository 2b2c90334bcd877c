#pragma once
// The small value types of the headset runtime: foveation levels, tracking origins, the eye
// texture and refresh-rate descriptions, and the error its settings raise.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Duskvane::Platform
{

// Fixed foveated rendering levels, 0 to 4.
enum class FoveationLevel : uint8_t
{
    Off = 0,
    Low = 1,
    Medium = 2,
    High = 3,
    HighTop = 4,
};
constexpr int FoveationLevelCount = 5;
constexpr bool IsDefined(FoveationLevel level) noexcept
{
    return static_cast<int>(level) < FoveationLevelCount;
}
std::string ToString(FoveationLevel level);

// Where the tracking space's origin sits.
enum class TrackingOriginType : uint8_t
{
    EyeLevel = 0,   // at the head's position when tracking started
    FloorLevel = 1, // on the floor below it
    Stage = 2,      // on the floor, at the play area's centre
};
constexpr int TrackingOriginTypeCount = 3;
std::string ToString(TrackingOriginType origin);

// The render target of one eye, as the display log describes it.
struct EyeTextureDescription
{
    std::string DepthStencilFormat = "Depth24Stencil8";
    std::string ColorFormat = "RGBA8_sRGB";
    int32_t Width = 1680;
    int32_t Height = 1760;
    int32_t MsaaSamples = 4;
};

// A refresh rate as a fraction, the way a screen mode reports it.
struct RefreshRate
{
    uint32_t Numerator = 72;
    uint32_t Denominator = 1;

    // Hz; 0 for a zero denominator.
    double Value() const noexcept
    {
        return Denominator == 0 ? 0.0 : static_cast<double>(Numerator) / static_cast<double>(Denominator);
    }
};

// A headset setting the runtime refused or could not apply; what() says why.
class HeadsetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The runtime features a test can make fail.
enum class HeadsetFeature : uint8_t
{
    DisplayFrequency = 0, // reading or requesting the refresh rate
    Foveation = 1,        // reading or setting the foveation level and dynamic foveation
};

} // namespace Duskvane::Platform
