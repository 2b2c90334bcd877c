#pragma once
// The packed scenarios of Resources/Scenarios for the terrain and chart tests, the scenarios
// drawn from rows, and a byte digest of computed arrays.

#include "Contracts/ScenarioDef.h"
#include "Support/PackedScenarios.h"
#include "Support/SyntheticScenario.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Presentation::Testing
{

inline constexpr std::array<std::string_view, 4> PackedIds{"harbour-delta", "last-harbor", "tutorial-capture",
                                                           "tutorial-delta"};

using Duskvane::Testing::LoadPacked;
using Duskvane::Testing::Synthetic;

// 64-bit FNV-1a over raw bytes, chained through the running value.
class Digest
{
public:
    template <typename T>
    void Add(std::span<const T> values)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        for (size_t n = 0; n < values.size_bytes(); ++n)
        {
            _value ^= bytes[n];
            _value *= 0x100000001B3ull;
        }
    }
    template <typename T>
    void AddValue(const T& value)
    {
        Add(std::span<const T>(&value, 1));
    }
    uint64_t Value() const noexcept { return _value; }

private:
    uint64_t _value = 0xCBF29CE484222325ull;
};

} // namespace Duskvane::Presentation::Testing
