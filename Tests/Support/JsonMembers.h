// A JSON object as an ordered list of top-level members, each a key and its raw JSON text, so a
// test can swap, add or drop one member of a sound file and keep everything else. A fixture
// derives from it with itself as Self (so Set and Remove chain to its own Text) and lays the
// text out with one of the two layouts.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Testing
{

template <class Self>
class JsonMembers
{
public:
    // Replaces the member's value, or appends the member when there is none of that key.
    Self& Set(const std::string& key, std::string raw)
    {
        for (auto& member : _members)
        {
            if (member.first == key)
            {
                member.second = std::move(raw);
                return static_cast<Self&>(*this);
            }
        }
        _members.emplace_back(key, std::move(raw));
        return static_cast<Self&>(*this);
    }

    Self& Remove(const std::string& key)
    {
        std::erase_if(_members, [&](const auto& member) { return member.first == key; });
        return static_cast<Self&>(*this);
    }

protected:
    // {"a": 1, "b": 2}
    std::string OneLine() const
    {
        std::string text = "{";
        for (std::size_t i = 0; i < _members.size(); ++i)
        {
            text += (i == 0 ? "\"" : ", \"") + _members[i].first + "\": " + _members[i].second;
        }
        return text + "}";
    }

    // One member a line, indented by two spaces, and a line feed after the closing brace.
    std::string OneMemberPerLine() const
    {
        std::string text = "{\n";
        for (std::size_t i = 0; i < _members.size(); ++i)
        {
            text += "  \"" + _members[i].first + "\": " + _members[i].second;
            text += i + 1 < _members.size() ? ",\n" : "\n";
        }
        return text + "}\n";
    }

private:
    std::vector<std::pair<std::string, std::string>> _members;
};

} // namespace Duskvane::Testing
