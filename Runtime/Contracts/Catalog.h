#pragma once
// What each of the thirteen entity types is, independently of any rule set: unit or structure,
// its armour class, its display name and whether the smaller rule set knows it.

#include "Contracts/Enums.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Duskvane
{

// One row of the entity catalogue.
struct CatalogRow
{
    EntityType Type = EntityType::Skimmer;
    EntityCategory Category = EntityCategory::Unit;
    ArmourClass Armour = ArmourClass::Light;
    std::string_view DisplayName;
    bool InR2 = false;

    constexpr bool IsUnit() const noexcept { return Category == EntityCategory::Unit; }
    constexpr bool IsStructure() const noexcept { return Category == EntityCategory::Structure; }
};

// The catalogue itself: a fixed table indexed by the type's value. A value is "catalogued"
// when it is at most 12; every lookup below works on the raw byte, so values read from files or
// casts beyond the member list are answered, not trusted.
class Catalog
{
public:
    static constexpr int32_t TypeCount = 13;
    static constexpr int32_t R2TypeCount = 6;

    static constexpr std::array<CatalogRow, TypeCount> Rows{{
        {EntityType::Skimmer, EntityCategory::Unit, ArmourClass::Light, "Skimmer", true},
        {EntityType::Bulwark, EntityCategory::Unit, ArmourClass::Heavy, "Bulwark", true},
        {EntityType::Lancer, EntityCategory::Unit, ArmourClass::Light, "Lancer", true},
        {EntityType::Core, EntityCategory::Structure, ArmourClass::Structure, "Core", true},
        {EntityType::Foundry, EntityCategory::Structure, ArmourClass::Structure, "Foundry", true},
        {EntityType::Extractor, EntityCategory::Structure, ArmourClass::Structure, "Extractor", true},
        {EntityType::Wright, EntityCategory::Unit, ArmourClass::Heavy, "Wright", false},
        {EntityType::Howler, EntityCategory::Unit, ArmourClass::Light, "Howler", false},
        {EntityType::Battery, EntityCategory::Structure, ArmourClass::Structure, "Battery", false},
        {EntityType::Dynamo, EntityCategory::Structure, ArmourClass::Structure, "Dynamo", false},
        {EntityType::Muster, EntityCategory::Structure, ArmourClass::Structure, "Muster", false},
        {EntityType::Deckhands, EntityCategory::Unit, ArmourClass::Infantry, "Deckhands", false},
        {EntityType::Harpooners, EntityCategory::Unit, ArmourClass::Infantry, "Harpooners", false},
    }};

    // --- Membership ---------------------------------------------------------------------------
    static constexpr bool IsValid(EntityType type) noexcept { return Index(type) < TypeCount; }
    static constexpr bool IsUnit(EntityType type) noexcept
    {
        return IsValid(type) && Rows[Index(type)].IsUnit();
    }
    static constexpr bool IsStructure(EntityType type) noexcept
    {
        return IsValid(type) && Rows[Index(type)].IsStructure();
    }
    static constexpr bool IsR2(EntityType type) noexcept { return Index(type) < R2TypeCount; }

    // --- Rows ---------------------------------------------------------------------------------
    // The row of a catalogued type; ArgumentOutOfRangeError "not a catalogued entity type" on
    // "type" otherwise.
    static const CatalogRow& Row(EntityType type);
    // The row of the type whose value is the index. The index is checked as a whole number
    // before it is read as a type, so 256 is refused rather than taken for Skimmer.
    static const CatalogRow& RowAt(int32_t index);

    // --- Columns with fall-backs --------------------------------------------------------------
    // "?" for a value that is not catalogued.
    static constexpr std::string_view DisplayName(EntityType type) noexcept
    {
        return IsValid(type) ? Rows[Index(type)].DisplayName : std::string_view("?");
    }
    // Structure for a value that is not catalogued.
    static constexpr ArmourClass Armour(EntityType type) noexcept
    {
        return IsValid(type) ? Rows[Index(type)].Armour : ArmourClass::Structure;
    }

private:
    static constexpr int32_t Index(EntityType type) noexcept { return static_cast<int32_t>(type); }
};

} // namespace Duskvane
