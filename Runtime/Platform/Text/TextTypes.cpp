#include "Platform/Text/TextTypes.h"

namespace Duskvane::Platform
{

std::string ToString(FontStyle value)
{
    switch (value)
    {
    case FontStyle::Normal:
        return "Normal";
    case FontStyle::Bold:
        return "Bold";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(HorizontalAlignment value)
{
    switch (value)
    {
    case HorizontalAlignment::Left:
        return "Left";
    case HorizontalAlignment::Center:
        return "Center";
    case HorizontalAlignment::Right:
        return "Right";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(VerticalAlignment value)
{
    switch (value)
    {
    case VerticalAlignment::Top:
        return "Top";
    case VerticalAlignment::Middle:
        return "Middle";
    case VerticalAlignment::Bottom:
        return "Bottom";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(TextOverflow value)
{
    switch (value)
    {
    case TextOverflow::Overflow:
        return "Overflow";
    case TextOverflow::Truncate:
        return "Truncate";
    case TextOverflow::Ellipsis:
        return "Ellipsis";
    }
    return std::to_string(static_cast<int>(value));
}

} // namespace Duskvane::Platform
