#pragma once
// Sets every product flag of the program from one variant, once, when the application loads and
// before any scene component starts, and writes the resulting configuration as one log line.

#include "App/ProductKind.h"

#include <string>

namespace Duskvane::App
{

class ProductSwitch
{
public:
    ProductSwitch() = delete;

    static constexpr ProductKind Default = ProductKind::V3;

    // R2 until a variant is applied.
    static ProductKind Current() noexcept { return _current; }

    // Every flag (the three view flags, the two scenario flags of the session and the deck) on
    // for V3 and off otherwise; the kind becomes Current.
    static void Apply(ProductKind kind) noexcept;
    // The load hook: Apply(Default), then logs Line().
    static void ApplyDefault();
    // "[Product] v3 flatten=on keys=on palm=on scenarios=v3 deck=on rules=v3" and the like.
    static std::string Line();

private:
    static inline ProductKind _current = ProductKind::R2;
};

} // namespace Duskvane::App
