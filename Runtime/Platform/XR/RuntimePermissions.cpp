/*
 * Queues permission requests and delivers their answers later, from Pump. Request may settle an
 * entry at once, from the granted set or an automatic answer; otherwise the entry waits for
 * Answer. Neither runs a callback: Pump first moves the answered entries from _requests to
 * _delivering, then calls the callback that fits each answer. Forget has to search both lists,
 * because it may be called from such a callback.
 */
#include "Platform/XR/RuntimePermissions.h"

#include "Platform/XR/HeadsetTypes.h"

#include <algorithm>

namespace Duskvane::Platform
{

std::string ToString(PermissionAnswer answer)
{
    switch (answer)
    {
    case PermissionAnswer::Granted:
        return "Granted";
    case PermissionAnswer::Denied:
        return "Denied";
    case PermissionAnswer::Dismissed:
        return "Dismissed";
    }
    return std::to_string(static_cast<unsigned>(answer));
}

bool RuntimePermissions::IsGranted(std::string_view name) const
{
    return _granted.find(name) != _granted.end();
}

PermissionRequestId RuntimePermissions::Request(std::string_view name, PermissionCallbacks callbacks)
{
    ++_requestCount;
    if (_requestFault)
    {
        throw HeadsetError(*_requestFault);
    }
    // The id is taken after the fault test, so a refused request is counted but uses up no id.
    Open request{++_lastId, std::string(name), std::move(callbacks), std::nullopt};
    // An existing grant goes before the automatic answer: a granted permission scripted to be
    // Denied is still answered Granted.
    if (IsGranted(name))
    {
        request.Answer = PermissionAnswer::Granted;
    }
    else if (const auto automatic = _autoAnswers.find(name); automatic != _autoAnswers.end())
    {
        AnswerLocked(request, automatic->second);
    }
    _requests.push_back(std::move(request));
    return _lastId;
}

bool RuntimePermissions::Forget(PermissionRequestId id)
{
    // A queued request is removed whole, so it no longer counts as an open dialog either.
    if (std::erase_if(_requests, [id](const Open& request) { return request.Id == id; }) > 0)
    {
        return true;
    }
    // During a pump the entry must stay in place, since Pump is walking this list by index; only
    // its callbacks are emptied. An entry with no callbacks left counts as not found.
    for (Open& request : _delivering)
    {
        if (request.Id == id &&
            (request.Callbacks.Granted || request.Callbacks.Denied || request.Callbacks.Dismissed))
        {
            request.Callbacks = {};
            return true;
        }
    }
    return false;
}

void RuntimePermissions::Grant(std::string_view name)
{
    // Requests already waiting stay open; they still need Answer.
    _granted.emplace(name);
}

void RuntimePermissions::Revoke(std::string_view name)
{
    // Answers already recorded are not changed: a Granted one awaiting delivery is still delivered
    // as Granted.
    if (const auto found = _granted.find(name); found != _granted.end())
    {
        _granted.erase(found);
    }
}

void RuntimePermissions::AnswerLocked(Open& request, PermissionAnswer answer)
{
    request.Answer = answer;
    if (answer == PermissionAnswer::Granted)
    {
        // The grant holds from here on, before the callback has run. Denied and Dismissed leave an
        // earlier grant alone.
        _granted.insert(request.Name);
    }
}

int32_t RuntimePermissions::Answer(std::string_view name, PermissionAnswer answer)
{
    int32_t answered = 0;
    for (Open& request : _requests)
    {
        // Entries answered earlier keep their first answer. Two open requests for one name are
        // both answered, and the result is 2.
        if (request.Name == name && !request.Answer)
        {
            AnswerLocked(request, answer);
            ++answered;
        }
    }
    return answered;
}

void RuntimePermissions::SetAutoAnswer(std::string_view name, std::optional<PermissionAnswer> answer)
{
    // Requests already open are not affected, as the table is read only when a request is made.
    if (answer)
    {
        _autoAnswers.insert_or_assign(std::string(name), *answer);
    }
    else if (const auto found = _autoAnswers.find(name); found != _autoAnswers.end())
    {
        _autoAnswers.erase(found);
    }
}

int32_t RuntimePermissions::OpenDialogCount(std::string_view name) const
{
    return static_cast<int32_t>(std::count_if(_requests.begin(), _requests.end(),
                                              [name](const Open& request)
                                              { return request.Name == name && !request.Answer; }));
}

void RuntimePermissions::Pump()
{
    if (_pumping)
    {
        return; // a callback pumping again gets its answers on the next frame
    }
    _pumping = true;
    // Its destructor also runs when a callback throws. Without it _pumping would stay set and
    // every later Pump would return at once.
    struct Leave
    {
        RuntimePermissions& Permissions;
        ~Leave()
        {
            Permissions._delivering.clear();
            Permissions._pumping = false;
        }
    } leave{*this};

    // Taken out first: a callback may request again, answer, or forget other requests.
    for (auto it = _requests.begin(); it != _requests.end();)
    {
        if (it->Answer)
        {
            _delivering.push_back(std::move(*it));
            it = _requests.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // The list cannot grow here: a nested Pump returns early, and new requests go to _requests.
    for (std::size_t i = 0; i < _delivering.size(); ++i)
    {
        const Open& request = _delivering[i];
        // Only answered entries were moved here, so the optional holds a value.
        const PermissionAnswer answer = *request.Answer;
        // A copy: the callback may forget its own request, which drops the original.
        const auto callback = answer == PermissionAnswer::Granted  ? request.Callbacks.Granted
                              : answer == PermissionAnswer::Denied ? request.Callbacks.Denied
                                                                   : request.Callbacks.Dismissed;
        const std::string name = request.Name;
        if (callback)
        {
            callback(name);
        }
    }
}

} // namespace Duskvane::Platform
