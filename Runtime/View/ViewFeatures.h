#pragma once
// The product flags of the view modes, set once when the application loads: all on in the
// default product, all off in the smaller one. ScreenFlatten turns on the SCREEN, HOLO and
// DIVE views with the four-corner table placement; ViewKeys the view keys of the rail and the
// deck; PalmPan panning the map with a flat palm. All start off.

namespace Duskvane::View
{

class ViewFeatures
{
public:
    ViewFeatures() = delete;

    static bool ScreenFlatten() noexcept { return _screenFlatten; }
    static void SetScreenFlatten(bool on) noexcept { _screenFlatten = on; }

    static bool ViewKeys() noexcept { return _viewKeys; }
    static void SetViewKeys(bool on) noexcept { _viewKeys = on; }

    static bool PalmPan() noexcept { return _palmPan; }
    static void SetPalmPan(bool on) noexcept { _palmPan = on; }

private:
    // Written once at load on the main thread (and by a debug hook), read everywhere after.
    static inline bool _screenFlatten = false;
    static inline bool _viewKeys = false;
    static inline bool _palmPan = false;
};

} // namespace Duskvane::View
