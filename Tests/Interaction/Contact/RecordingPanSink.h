#pragma once
// A pan sink that records every call it receives, in order, for the palm tests.

#include "Interaction/Contact/IPanSink.h"

#include <string>
#include <vector>

namespace Duskvane::Interaction::Testing
{

// One call the sink received.
struct PanCall
{
    char Kind; // 'B'egin, 'U'pdate, 'E'nd
    double U;
    double V;
    double T;
};

class RecordingSink : public IPanSink
{
public:
    void BeginPan(double u, double v, double t) override { Calls.push_back({'B', u, v, t}); }
    void UpdatePan(double u, double v, double t) override { Calls.push_back({'U', u, v, t}); }
    void EndPan(double u, double v, double t) override { Calls.push_back({'E', u, v, t}); }

    // The kinds of the calls so far, as "BUUE".
    std::string Kinds() const
    {
        std::string kinds;
        for (const PanCall& c : Calls)
        {
            kinds += c.Kind;
        }
        return kinds;
    }

    std::vector<PanCall> Calls;
};

} // namespace Duskvane::Interaction::Testing
