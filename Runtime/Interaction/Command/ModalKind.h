#pragma once
// The modal the command interpreter has open, and the named sets of modals its rules ask about.

#include <cstdint>
#include <string>

namespace Duskvane::Interaction
{

enum class ModalKind : uint8_t
{
    None = 0,
    Candidates = 1,
    GroupLasso = 2,
    BuildPlacement = 3,
    ConfirmCancelProduction = 4,
    ConfirmRestart = 5,
    PowerTargeting = 6,
    ConfirmQuit = 7,
};
constexpr int ModalKindCount = 8;
constexpr bool IsDefined(ModalKind value) noexcept
{
    return static_cast<int>(value) < ModalKindCount;
}

// The member's name, or the decimal value for anything else.
std::string ToString(ModalKind value);

constexpr uint32_t ModalBit(ModalKind kind) noexcept
{
    return 1u << static_cast<uint32_t>(kind);
}

// Bit sets over the modal kinds.
class ModalSets
{
public:
    ModalSets() = delete;

    static constexpr uint32_t Bit(ModalKind kind) noexcept { return ModalBit(kind); }

    // Kept when the view moves or is switched.
    static constexpr uint32_t Surviving =
        ModalBit(ModalKind::None) | ModalBit(ModalKind::ConfirmRestart) | ModalBit(ModalKind::ConfirmQuit);
    // A board touch is refused until they are answered.
    static constexpr uint32_t Confirmation =
        ModalBit(ModalKind::ConfirmCancelProduction) | ModalBit(ModalKind::ConfirmRestart) | ModalBit(ModalKind::ConfirmQuit);
    // A board touch draws: a lasso stroke or a build drag.
    static constexpr uint32_t Drawing = ModalBit(ModalKind::GroupLasso) | ModalBit(ModalKind::BuildPlacement);
    // The host tells the contact arbiter, so the palm does not pan while the player aims.
    static constexpr uint32_t Targeting =
        ModalBit(ModalKind::GroupLasso) | ModalBit(ModalKind::BuildPlacement) | ModalBit(ModalKind::PowerTargeting);

    static constexpr bool In(uint32_t set, ModalKind kind) noexcept
    {
        return IsDefined(kind) && (set & ModalBit(kind)) != 0;
    }
};

} // namespace Duskvane::Interaction
