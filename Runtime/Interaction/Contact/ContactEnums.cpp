#include "Interaction/Contact/ContactEnums.h"

#include "Contracts/Text.h"

namespace Duskvane::Interaction
{

std::string ToString(ContactState value)
{
    switch (value)
    {
    case ContactState::Unarmed:
        return "Unarmed";
    case ContactState::Armed:
        return "Armed";
    case ContactState::Contact:
        return "Contact";
    }
    return IntegerText(static_cast<int>(value));
}

std::string ToString(ContactEventType value)
{
    switch (value)
    {
    case ContactEventType::Down:
        return "Down";
    case ContactEventType::Move:
        return "Move";
    case ContactEventType::Up:
        return "Up";
    case ContactEventType::Cancelled:
        return "Cancelled";
    }
    return IntegerText(static_cast<int>(value));
}

std::string ToString(ContactClassification value)
{
    switch (value)
    {
    case ContactClassification::None:
        return "None";
    case ContactClassification::Tap:
        return "Tap";
    case ContactClassification::Hold:
        return "Hold";
    case ContactClassification::Drag:
        return "Drag";
    case ContactClassification::Ignored:
        return "Ignored";
    }
    return IntegerText(static_cast<int>(value));
}

std::string ToString(ContactCancelReason value)
{
    switch (value)
    {
    case ContactCancelReason::None:
        return "None";
    case ContactCancelReason::TrackingLost:
        return "TrackingLost";
    case ContactCancelReason::Penetration:
        return "Penetration";
    case ContactCancelReason::Interrupted:
        return "Interrupted";
    case ContactCancelReason::LeftSurface:
        return "LeftSurface";
    case ContactCancelReason::PalmGesture:
        return "PalmGesture";
    }
    return IntegerText(static_cast<int>(value));
}

} // namespace Duskvane::Interaction
