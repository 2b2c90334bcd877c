#pragma once
// The device's runtime permissions (the spatial data permission "com.headset.permission.USE_SCENE"
// among them): a granted test, and a request whose answer arrives later, on the main thread,
// when the runtime is pumped. Simulated: a test plays the player answering the dialog.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Duskvane::Platform
{

enum class PermissionAnswer : uint8_t
{
    Granted = 0,
    Denied = 1,
    Dismissed = 2,
};
std::string ToString(PermissionAnswer answer);

// What to call with the answer; each callback gets the permission's name. Empty ones are
// skipped.
struct PermissionCallbacks
{
    std::function<void(const std::string&)> Granted;
    std::function<void(const std::string&)> Denied;
    std::function<void(const std::string&)> Dismissed;
};

using PermissionRequestId = uint64_t;

class RuntimePermissions
{
public:
    // --- Asking --------------------------------------------------------------------------
    bool IsGranted(std::string_view name) const;
    // Opens the dialog for the permission and returns the request's id. The answer is given to
    // the callbacks on the first Pump after it was given. Raises HeadsetError when the request
    // cannot be made (a scripted fault). A permission already granted is answered Granted.
    PermissionRequestId Request(std::string_view name, PermissionCallbacks callbacks);
    // Drops a request's callbacks, so that its answer (even one already given) reaches nobody.
    bool Forget(PermissionRequestId id);

    // --- Scripting the player and the system -----------------------------------------------
    // Grants or revokes without a dialog (as from the system settings); no callback runs.
    void Grant(std::string_view name);
    void Revoke(std::string_view name);
    // The player answers every open dialog for the permission; Granted grants it at once.
    // Returns the number of dialogs answered.
    int32_t Answer(std::string_view name, PermissionAnswer answer);
    // Every later request for the permission is answered so, as if by the player (none: they
    // wait for Answer).
    void SetAutoAnswer(std::string_view name, std::optional<PermissionAnswer> answer);
    // While set, Request raises HeadsetError with this message.
    void SetRequestFault(std::optional<std::string> message) { _requestFault = std::move(message); }

    // Dialogs still waiting for the player.
    int32_t OpenDialogCount(std::string_view name) const;
    // Requests made so far.
    int32_t RequestCount() const noexcept { return _requestCount; }

    // --- Main-thread delivery ----------------------------------------------------------------
    // Runs the callbacks of the answers given before this call.
    void Pump();

private:
    struct Open
    {
        PermissionRequestId Id;
        std::string Name;
        PermissionCallbacks Callbacks;
        std::optional<PermissionAnswer> Answer; // given, not yet delivered
    };

    void AnswerLocked(Open& request, PermissionAnswer answer);

    std::set<std::string, std::less<>> _granted;
    std::map<std::string, PermissionAnswer, std::less<>> _autoAnswers;
    std::vector<Open> _requests;   // open or answered and awaiting delivery, in request order
    std::vector<Open> _delivering; // the answers the running Pump hands out
    std::optional<std::string> _requestFault;
    PermissionRequestId _lastId = 0;
    int32_t _requestCount = 0;
    bool _pumping = false;
};

} // namespace Duskvane::Platform
