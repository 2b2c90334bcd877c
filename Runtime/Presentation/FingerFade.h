#pragma once
// The fade that sinks the relief and the miniatures around a fingertip hovering low over the
// risen board: it follows the fingertip, turns its height above the table into a target amount
// and moves the current amount towards it at a fixed rate, so that the fade grows and releases
// smoothly and a fingertip that jumps away releases the old fade before a new one starts.

namespace Duskvane::Presentation
{

class FingerFade
{
public:
    FingerFade() = default;

    // --- State (the fade centre in the board's local metres, amounts 0..1) --------------------
    float X() const noexcept { return _x; }
    void SetX(float x) noexcept { _x = x; }
    float Z() const noexcept { return _z; }
    void SetZ(float z) noexcept { _z = z; }
    float Amount() const noexcept { return _amount; }
    void SetAmount(float amount) noexcept { _amount = amount; }
    float Target() const noexcept { return _target; }
    void SetTarget(float target) noexcept { _target = target; }
    bool Settled() const noexcept { return _amount == _target; }

    // The fade strength at a view blend: gone on the flat chart.
    float Strength(float blend) const noexcept;

    // Amount and target back to 0; the centre stays.
    void Reset() noexcept;

    // One frame: visible says whether the fingertip cursor is shown, (x, z) is the fingertip in
    // the board's local metres, heightAboveTable its height above the table in metres.
    void Advance(bool visible, float x, float z, float heightAboveTable, float dt) noexcept;

private:
    float _x = 0.0f;
    float _z = 0.0f;
    float _amount = 0.0f;
    float _target = 0.0f;
};

} // namespace Duskvane::Presentation
