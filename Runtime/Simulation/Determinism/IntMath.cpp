#include "Simulation/Determinism/IntMath.h"

#include <cstddef>

namespace Duskvane
{

namespace
{

// Magnitude as unsigned, so that the most negative value has one too.
constexpr uint64_t Magnitude(int64_t v) noexcept
{
    return v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// dx * dx + dz * dz with the wrap-around of 64-bit two's complement arithmetic; a sum that
// passes the signed range comes out negative and is then treated as no length at all.
constexpr int64_t SquaredLength(int64_t dx, int64_t dz) noexcept
{
    const uint64_t ux = static_cast<uint64_t>(dx);
    const uint64_t uz = static_cast<uint64_t>(dz);
    return static_cast<int64_t>(ux * ux + uz * uz);
}

// The next Taylor term of the sine from the previous one: term * x^2 / (i * (i - 1)), in 30
// fraction bits, truncating toward zero. The divisor is a constant so that it compiles to a
// multiplication.
template <int64_t Divisor>
constexpr int64_t NextSeriesTerm(int64_t term, int64_t x2) noexcept
{
    return ((term * x2) >> IntMath::TrigShift) / Divisor;
}

} // namespace

int64_t IntMath::Sqrt(int64_t value) noexcept
{
    if (value <= 0)
    {
        return 0;
    }

    // Bit-by-bit: one result bit per pair of value bits, from the highest pair down.
    uint64_t rest = static_cast<uint64_t>(value);
    uint64_t bit = uint64_t{1} << 62;
    while (bit > rest)
    {
        bit >>= 2;
    }

    uint64_t result = 0;
    while (bit != 0)
    {
        if (rest >= result + bit)
        {
            rest -= result + bit;
            result = (result >> 1) + bit;
        }
        else
        {
            result >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int64_t>(result);
}

int64_t IntMath::Length(int64_t dx, int64_t dz) noexcept
{
    return Sqrt(SquaredLength(dx, dz));
}

int64_t IntMath::LengthCeiling(int64_t dx, int64_t dz) noexcept
{
    const int64_t v = SquaredLength(dx, dz);
    if (v <= 0)
    {
        return 0;
    }
    const int64_t r = Sqrt(v);
    return r * r < v ? r + 1 : r;
}

int32_t IntMath::Atan2MilliRad(int64_t dz, int64_t dx) noexcept
{
    if (dz == 0 && dx == 0)
    {
        return 0;
    }

    const uint64_t a = Magnitude(dx);
    const uint64_t b = Magnitude(dz);
    uint64_t lo = a < b ? a : b;
    uint64_t hi = a < b ? b : a;

    // Keep lo * 2^22 inside 64 bits; both halve together so the ratio barely moves.
    while (hi > (uint64_t{1} << 30))
    {
        hi >>= 1;
        lo >>= 1;
    }

    // The ratio lo / hi in 22 fraction bits: the table index in the upper six, the position
    // between two entries in the lower sixteen.
    const int64_t ratio = static_cast<int64_t>((lo << 22) / (hi > 0 ? hi : 1));
    const int64_t index = ratio >> 16;

    int64_t e = 0;
    if (index >= 64)
    {
        e = AtanTable[64];
    }
    else
    {
        const int64_t base = AtanTable[static_cast<std::size_t>(index)];
        const int64_t step = AtanTable[static_cast<std::size_t>(index) + 1] - base;
        e = base + (((ratio & 0xFFFF) * step) >> 16);
    }

    // Unfold the octant into the full circle.
    if (a < b)
    {
        e = HalfPiMicroRad - e;
    }
    if (dx < 0)
    {
        e = PiMicroRad - e;
    }
    if (dz < 0)
    {
        e = TwoPiMicroRad - e;
    }

    const int32_t milliRad = static_cast<int32_t>((e + 500) / 1000);
    return milliRad == TwoPiMilliRad ? 0 : milliRad;
}

int32_t IntMath::SinMicroFirstQuadrant(int64_t microRad) noexcept
{
    constexpr int64_t one = int64_t{1} << TrigShift;

    // The angle in radians with 30 fraction bits, then the Taylor series x - x^3/3! + x^5/5! ...
    // up to the x^17 term (eight terms after x), each made from the previous one.
    const int64_t x = microRad * one / TrigScale;
    const int64_t x2 = (x * x) >> TrigShift;
    int64_t term = x;
    int64_t sum = x;
    sum -= term = NextSeriesTerm<3 * 2>(term, x2);
    sum += term = NextSeriesTerm<5 * 4>(term, x2);
    sum -= term = NextSeriesTerm<7 * 6>(term, x2);
    sum += term = NextSeriesTerm<9 * 8>(term, x2);
    sum -= term = NextSeriesTerm<11 * 10>(term, x2);
    sum += term = NextSeriesTerm<13 * 12>(term, x2);
    sum -= term = NextSeriesTerm<15 * 14>(term, x2);
    sum += term = NextSeriesTerm<17 * 16>(term, x2);

    if (sum < 0)
    {
        sum = 0;
    }
    return static_cast<int32_t>((sum * TrigScale + (one >> 1)) >> TrigShift);
}

void IntMath::CosSinMicro(int32_t milliRad, int32_t& cos, int32_t& sin) noexcept
{
    // Reduce into 0 .. TwoPiMicroRad - 1 first, so no quadrant test ever sees a negative angle.
    int64_t a = (static_cast<int64_t>(milliRad) * 1000) % TwoPiMicroRad;
    if (a < 0)
    {
        a += TwoPiMicroRad;
    }

    int quadrant = 0;
    int64_t r = a;
    if (a < HalfPiMicroRad)
    {
        quadrant = 0;
    }
    else if (a < PiMicroRad)
    {
        quadrant = 1;
        r = a - HalfPiMicroRad;
    }
    else if (a < ThreeHalfPiMicroRad)
    {
        quadrant = 2;
        r = a - PiMicroRad;
    }
    else
    {
        quadrant = 3;
        r = a - ThreeHalfPiMicroRad;
    }

    const int32_t s = SinMicroFirstQuadrant(r);
    const int32_t c = SinMicroFirstQuadrant(HalfPiMicroRad - r);
    switch (quadrant)
    {
    case 0:
        cos = c;
        sin = s;
        break;
    case 1:
        cos = -s;
        sin = c;
        break;
    case 2:
        cos = -c;
        sin = -s;
        break;
    default:
        cos = s;
        sin = -c;
        break;
    }
}

} // namespace Duskvane
