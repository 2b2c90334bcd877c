#pragma once
// The receiver of palm pans: a pan begins at a table point, reaches further points and ends,
// each call with table metres (U, V of the calibrated frame) and seconds. Every pan that begins
// ends with one EndPan before the next begins; updates come only in between.

namespace Duskvane::Interaction
{

class IPanSink
{
public:
    virtual ~IPanSink() = default;

    virtual void BeginPan(double u, double v, double t) = 0;
    virtual void UpdatePan(double u, double v, double t) = 0;
    virtual void EndPan(double u, double v, double t) = 0;
};

} // namespace Duskvane::Interaction
