/*
 * Builds JSON values, hands out their content behind a kind check, and stores and looks up the
 * members of an object. A constructor picks its variant alternative by index, and that index is
 * the kind an accessor tests before it reads. Objects append members to a list and scan it while
 * it is short; once it outgrows LinearSearchLimit, an index from key to position takes over the
 * lookup.
 */
#include "Simulation/Content/JsonValue.h"

#include "Contracts/Errors.h"
#include "Contracts/Text.h"
#include "Simulation/Content/JsonObject.h"

#include <utility>

namespace Duskvane
{

std::string ToString(JsonKind value)
{
    switch (value)
    {
    case JsonKind::Null:
        return "Null";
    case JsonKind::Boolean:
        return "Boolean";
    case JsonKind::Number:
        return "Number";
    case JsonKind::String:
        return "String";
    case JsonKind::Array:
        return "Array";
    case JsonKind::Object:
        return "Object";
    }
    // A value outside the six enumerators shows as its number, so a message still has something to
    // print.
    return IntegerText(static_cast<int>(value));
}

// --- JsonValue ---------------------------------------------------------------------------------

JsonValue::JsonValue(bool value) noexcept : _value(std::in_place_index<1>, value)
{
}

JsonValue::JsonValue(double value) noexcept : _value(std::in_place_index<2>, value)
{
}

JsonValue::JsonValue(std::u16string value) : _value(std::in_place_index<3>, std::move(value))
{
}

JsonValue::JsonValue(std::vector<JsonValue> items)
    : _value(std::in_place_index<4>, std::make_shared<const std::vector<JsonValue>>(std::move(items)))
{
}

JsonValue::JsonValue(JsonObject object)
    : _value(std::in_place_index<5>, std::make_shared<const JsonObject>(std::move(object)))
{
}

namespace
{

// Accessors call this after a failed kind check; because it throws, the std::get behind the check
// always meets the right alternative.
[[noreturn]] void WrongKind(JsonKind wanted, JsonKind actual)
{
    throw InvalidOperationError("JSON value is " + ToString(actual) + ", not " + ToString(wanted));
}

} // namespace

bool JsonValue::AsBoolean() const
{
    if (!IsBoolean())
    {
        WrongKind(JsonKind::Boolean, Kind());
    }
    return std::get<1>(_value);
}

double JsonValue::AsNumber() const
{
    if (!IsNumber())
    {
        WrongKind(JsonKind::Number, Kind());
    }
    return std::get<2>(_value);
}

const std::u16string& JsonValue::AsString() const
{
    if (!IsString())
    {
        WrongKind(JsonKind::String, Kind());
    }
    return std::get<3>(_value);
}

// The reference leads into the shared array and stays valid as long as some copy of this value
// lives.
const std::vector<JsonValue>& JsonValue::AsArray() const
{
    if (!IsArray())
    {
        WrongKind(JsonKind::Array, Kind());
    }
    return *std::get<4>(_value);
}

const JsonObject& JsonValue::AsObject() const
{
    if (!IsObject())
    {
        WrongKind(JsonKind::Object, Kind());
    }
    return *std::get<5>(_value);
}

// --- JsonObject --------------------------------------------------------------------------------

const JsonValue* JsonObject::Find(std::u16string_view key) const noexcept
{
    // A filled index covers every member, so a miss in it is final and needs no scan.
    if (!_index.empty())
    {
        const auto found = _index.find(key);
        return found == _index.end() ? nullptr : &_members[found->second].Value;
    }
    for (const JsonMember& member : _members)
    {
        if (member.Key == key)
        {
            return &member.Value;
        }
    }
    return nullptr;
}

const JsonValue* JsonObject::Find(std::string_view utf8Key) const
{
    std::u16string key;
    if (!TryUtf8ToUtf16(utf8Key, key))
    {
        return nullptr;
    }
    return Find(std::u16string_view(key));
}

// False means the key is already there; its first value stays.
bool JsonObject::TryAdd(std::u16string key, JsonValue value)
{
    if (Contains(key))
    {
        return false;
    }
    _members.push_back(JsonMember{std::move(key), std::move(value)});
    if (!_index.empty())
    {
        _index.emplace(_members.back().Key, _members.size() - 1);
    }
    else if (_members.size() > LinearSearchLimit)
    {
        // The first add past the limit indexes the whole list; later adds append one entry, the
        // last position.
        _index.reserve(_members.size() * 2);
        for (std::size_t i = 0; i < _members.size(); ++i)
        {
            _index.emplace(_members[i].Key, i);
        }
    }
    return true;
}

} // namespace Duskvane
