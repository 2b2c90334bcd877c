#pragma once
// The debug builds' touch-accuracy check: after the tutorial's objective nine glowing rings lie on
// the board in a 3 x 3 grid; every tap inside the board counts for the nearest ring and its error
// is logged in millimetres, and once every ring has had its three taps a summary of the median,
// 95th percentile and largest error is logged. Optional: it never blocks the game. A plain class,
// one per applied placement; main thread only.

#include "App/TutorialBeacon.h"
#include "Interaction/Contact/ContactEvent.h"
#include "Interaction/Geometry/BoardLayout.h"
#include "Interaction/Geometry/TablePoint.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Duskvane::Platform
{
class SceneNode;
}

namespace Duskvane::App
{

class ContactCheck
{
public:
    static constexpr int32_t TapsPerTarget = 3;
    // A tap farther than this from the nearest target is a miss.
    static constexpr double AcceptRadiusM = 0.03;

    // One ring per validation target of the layout, under the board root, hidden.
    ContactCheck(const Interaction::BoardLayout& layout, Platform::SceneNode& boardRoot);
    ~ContactCheck();
    ContactCheck(const ContactCheck&) = delete;
    ContactCheck& operator=(const ContactCheck&) = delete;

    // Shows the rings that still want taps (nothing once complete), or hides them all.
    void SetVisible(bool visible);
    // The frame's contact events: only the Up events of taps count.
    void Consume(std::span<const Interaction::ContactEvent> events);
    // Logs the summary and hides every ring.
    void Finish();
    void Destroy();

    bool Complete = false;
    int32_t TapCount() const noexcept { return static_cast<int32_t>(_errorsMm.size()); }
    int32_t Missed() const noexcept { return _missed; }
    std::span<const Interaction::TablePoint> Targets() const noexcept { return _targets; }
    const TutorialBeacon& Ring(int32_t index) const { return *_rings.at(static_cast<size_t>(index)); }

private:
    std::vector<Interaction::TablePoint> _targets;
    std::vector<int32_t> _taps;
    std::vector<std::unique_ptr<TutorialBeacon>> _rings;
    std::vector<double> _errorsMm;
    Interaction::BoardLayout _layout;
    int32_t _missed = 0;
    bool _visible = false;
};

} // namespace Duskvane::App
