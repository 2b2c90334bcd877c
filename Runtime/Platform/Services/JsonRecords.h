#pragma once
// Fills plain records from JSON by field name: a missing key keeps the field's default, an
// unknown key is ignored, a value of the wrong type is an error naming the field.
//
// A record lists its fields once, in a free function found next to it by argument-dependent
// lookup:
//
//     struct MeshData { int32_t version = 0; std::vector<float> positions; };
//     template <class Fields>
//     void JsonFields(Fields& fields, MeshData& record)
//     {
//         fields("version", record.version);
//         fields("positions", record.positions);
//     }
//
//     MeshData mesh = JsonRecords::Parse<MeshData>(text);
//
// Field types: bool; every integer type (the value must be a JSON integer within the type's
// range); float and double (any finite number within range); std::string; std::vector of any
// field type; std::optional of any field type; and nested records. JSON null counts as absent
// for the types that may be empty (strings, arrays, records, optionals: the field keeps its
// default, an optional is reset) and is a mismatch for numbers and booleans. An array replaces
// a vector's default contents whole. Duplicate keys: the last one counts.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Duskvane::Platform
{

// JSON that is malformed, or that does not fit the record; what() names the field path
// ("pieces[2].lengthM: expected a number, found a string").
class JsonRecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace JsonRecordsDetail
{
class FieldReader;
}

// A type that lists its fields with JsonFields.
template <class T>
concept JsonRecord = requires(JsonRecordsDetail::FieldReader& fields, T& record)
{
    JsonFields(fields, record);
};

class JsonRecords
{
public:
    // Parses the text and fills a default-constructed record; raises JsonRecordError.
    template <JsonRecord T>
    static T Parse(std::string_view text);

    // As Parse into an existing record (its fields keep their values where keys are missing);
    // false with the message in `error` instead of raising. The record may be partly filled
    // when this fails.
    template <JsonRecord T>
    static bool TryParse(std::string_view text, T& record, std::string& error);

    // Fills a record from an already parsed value, which must be an object; raises
    // JsonRecordError.
    template <JsonRecord T>
    static void Fill(const nlohmann::json& value, T& record);

    // Parses JSON text strictly (no comments, one value only); raises JsonRecordError.
    static nlohmann::json ParseValue(std::string_view text);

    // True for a number a float field takes: finite and within single precision, as the records'
    // float fields require (1e300 is a finite double but no float).
    static bool FitsFloat(const nlohmann::json& value)
    {
        if (!value.is_number())
        {
            return false;
        }
        const double number = value.get<double>();
        return std::isfinite(number) &&
               std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max());
    }
    // What is wrong with a value FitsFloat refuses, in the records' words for a number
    // ("1e+300 is out of range"), else `mustBe`.
    static std::string FloatProblem(const nlohmann::json& value, std::string_view mustBe)
    {
        return value.is_number() ? value.dump() + " is out of range" : std::string(mustBe);
    }
};

// --- Implementation ---------------------------------------------------------------------------

namespace JsonRecordsDetail
{

[[noreturn]] void Fail(const std::string& path, const std::string& message);
[[noreturn]] void Mismatch(const std::string& path, std::string_view expected, const nlohmann::json& found);

template <class T>
struct IsVector : std::false_type
{
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};

template <class T>
struct IsOptional : std::false_type
{
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

template <class T>
void ReadValue(const nlohmann::json& value, T& field, std::string& path);

// Visits one object: called by a record's JsonFields once per field.
class FieldReader
{
public:
    FieldReader(const nlohmann::json& object, std::string& path) : _object(object), _path(path) {}

    template <class T>
    void operator()(std::string_view name, T& field)
    {
        const auto found = _object.find(std::string(name));
        if (found == _object.end())
        {
            return;
        }
        const std::size_t mark = _path.size();
        if (!_path.empty())
        {
            _path += '.';
        }
        _path += name;
        ReadValue(*found, field, _path);
        _path.resize(mark);
    }

private:
    const nlohmann::json& _object;
    std::string& _path;
};

template <class T>
void ReadRecord(const nlohmann::json& value, T& record, std::string& path)
{
    if (!value.is_object())
    {
        Mismatch(path, "an object", value);
    }
    FieldReader fields(value, path);
    JsonFields(fields, record);
}

template <class T>
void ReadValue(const nlohmann::json& value, T& field, std::string& path)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        if (!value.is_boolean())
        {
            Mismatch(path, "a boolean", value);
        }
        field = value.get<bool>();
    }
    else if constexpr (std::is_integral_v<T>)
    {
        if (value.is_number_unsigned())
        {
            const auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            {
                Fail(path, value.dump() + " is out of range");
            }
            field = static_cast<T>(number);
        }
        else if (value.is_number_integer())
        {
            const auto number = value.get<int64_t>();
            if (!std::in_range<T>(number))
            {
                Fail(path, value.dump() + " is out of range");
            }
            field = static_cast<T>(number);
        }
        else
        {
            Mismatch(path, "an integer", value);
        }
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (!value.is_number())
        {
            Mismatch(path, "a number", value);
        }
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max()))
        {
            Fail(path, value.dump() + " is out of range");
        }
        field = static_cast<T>(number);
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (value.is_null())
        {
            return;
        }
        if (!value.is_string())
        {
            Mismatch(path, "a string", value);
        }
        field = value.get_ref<const std::string&>();
    }
    else if constexpr (IsVector<T>::value)
    {
        if (value.is_null())
        {
            return;
        }
        if (!value.is_array())
        {
            Mismatch(path, "an array", value);
        }
        T items;
        items.resize(value.size());
        const std::size_t mark = path.size();
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            path += '[';
            path += std::to_string(i);
            path += ']';
            ReadValue(value[i], items[i], path);
            path.resize(mark);
        }
        field = std::move(items);
    }
    else if constexpr (IsOptional<T>::value)
    {
        if (value.is_null())
        {
            field.reset();
            return;
        }
        typename T::value_type item{};
        ReadValue(value, item, path);
        field = std::move(item);
    }
    else if constexpr (JsonRecord<T>)
    {
        if (value.is_null())
        {
            return;
        }
        ReadRecord(value, field, path);
    }
    else
    {
        static_assert(JsonRecord<T>, "JSON record field of a type with no reader (add JsonFields for it)");
    }
}

} // namespace JsonRecordsDetail

template <JsonRecord T>
void JsonRecords::Fill(const nlohmann::json& value, T& record)
{
    std::string path;
    if (!value.is_object())
    {
        JsonRecordsDetail::Mismatch("(root)", "an object", value);
    }
    JsonRecordsDetail::ReadRecord(value, record, path);
}

template <JsonRecord T>
T JsonRecords::Parse(std::string_view text)
{
    T record{};
    Fill(ParseValue(text), record);
    return record;
}

template <JsonRecord T>
bool JsonRecords::TryParse(std::string_view text, T& record, std::string& error)
{
    try
    {
        Fill(ParseValue(text), record);
        error.clear();
        return true;
    }
    catch (const JsonRecordError& failure)
    {
        error = failure.what();
        return false;
    }
}

} // namespace Duskvane::Platform
