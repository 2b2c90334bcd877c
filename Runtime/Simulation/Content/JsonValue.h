#pragma once
// One value of a JSON tree as the strict reader builds it: null, a boolean, a finite number, a
// string of UTF-16 code units, an array or an object. Values are immutable once built; arrays
// and objects are shared between copies, so copying a subtree is cheap.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Duskvane
{

class JsonObject;

// The six kinds of JSON value.
enum class JsonKind : uint8_t
{
    Null = 0,
    Boolean = 1,
    Number = 2,
    String = 3,
    Array = 4,
    Object = 5,
};
std::string ToString(JsonKind value);

class JsonValue
{
public:
    // --- Construction -------------------------------------------------------------------------
    // The null value (JSON `null`); a member whose value is null is still present in its object.
    JsonValue() noexcept = default;
    explicit JsonValue(bool value) noexcept;
    explicit JsonValue(double value) noexcept;
    explicit JsonValue(std::u16string value);
    explicit JsonValue(const char16_t* text) : JsonValue(std::u16string(text)) {}
    // Any other pointer would silently become a boolean.
    template <typename T>
    JsonValue(const T*) = delete;
    explicit JsonValue(std::vector<JsonValue> items);
    explicit JsonValue(JsonObject object);

    // --- Kind ---------------------------------------------------------------------------------
    JsonKind Kind() const noexcept { return static_cast<JsonKind>(_value.index()); }
    bool IsNull() const noexcept { return Kind() == JsonKind::Null; }
    bool IsBoolean() const noexcept { return Kind() == JsonKind::Boolean; }
    bool IsNumber() const noexcept { return Kind() == JsonKind::Number; }
    bool IsString() const noexcept { return Kind() == JsonKind::String; }
    bool IsArray() const noexcept { return Kind() == JsonKind::Array; }
    bool IsObject() const noexcept { return Kind() == JsonKind::Object; }

    // --- Content ------------------------------------------------------------------------------
    // Each raises InvalidOperationError when the value is of another kind.
    bool AsBoolean() const;
    double AsNumber() const;
    // The string's UTF-16 code units, escapes resolved (lone surrogates kept as written).
    const std::u16string& AsString() const;
    const std::vector<JsonValue>& AsArray() const;
    const JsonObject& AsObject() const;

private:
    using Items = std::shared_ptr<const std::vector<JsonValue>>;
    using Members = std::shared_ptr<const JsonObject>;

    // The alternatives stand in the order of JsonKind, so the index is the kind.
    std::variant<std::monostate, bool, double, std::u16string, Items, Members> _value;
};

} // namespace Duskvane
