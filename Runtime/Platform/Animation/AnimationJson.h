#pragma once
// What the model and clip readers (ModelTemplate.cpp, AnimationResources.cpp) read alike: a
// record whose "format" key must carry the file's tag, and the vectors and rotations given as
// lists of numbers. Private to those readers.

#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Services/JsonRecords.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform::AnimationJson
{

// Fills the record from the text; false with the reason when the text does not fit the record
// or its format is not `format` ("format is not <format>").
template <JsonRecord Record>
bool TryParseTagged(std::string_view json, std::string_view format, Record& record, std::string& error)
{
    if (!JsonRecords::TryParse(json, record, error))
    {
        return false;
    }
    if (record.format != format)
    {
        error = "format is not " + std::string(format);
        return false;
    }
    return true;
}

// The k-th x, y, z triple of a flat list of numbers; the list holds at least 3 (k + 1).
inline Vector3 TripleAt(const std::vector<float>& values, std::size_t k) noexcept
{
    return {values[3 * k], values[3 * k + 1], values[3 * k + 2]};
}

// The rotation x, y, z, w of a list of (at least) four numbers, as given.
inline Quaternion QuaternionOf(const std::vector<float>& values) noexcept
{
    return {values[0], values[1], values[2], values[3]};
}

} // namespace Duskvane::Platform::AnimationJson
