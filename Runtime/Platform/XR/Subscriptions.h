#pragma once
// A list of callbacks for one platform event: subscribe, unsubscribe by id, and invoke them all
// in subscription order.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Duskvane::Platform
{

// Names one subscription; 0 is never handed out.
using SubscriptionId = uint64_t;

// A handler may unsubscribe itself or others and subscribe new handlers while the event runs:
// a handler removed meanwhile is not called any more, one added meanwhile is first called by
// the next invocation. Invoking allocates nothing. Not thread-safe: platform events run on the
// main thread.
template <class... Args>
class Subscriptions
{
public:
    using Handler = std::function<void(Args...)>;

    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    // An empty handler is refused (returns 0).
    SubscriptionId Subscribe(Handler handler)
    {
        if (!handler)
        {
            return 0;
        }
        const SubscriptionId id = ++_lastId;
        _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(handler), false}));
        return id;
    }

    // False when the id names no live subscription.
    bool Unsubscribe(SubscriptionId id)
    {
        for (auto& entry : _entries)
        {
            if (entry->Id == id && !entry->Removed)
            {
                entry->Removed = true;
                if (_depth == 0)
                {
                    Compact();
                }
                return true;
            }
        }
        return false;
    }

    void Invoke(Args... args)
    {
        ++_depth;
        struct Leave
        {
            Subscriptions& List;
            ~Leave()
            {
                if (--List._depth == 0)
                {
                    List.Compact();
                }
            }
        } leave{*this};
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            Entry* entry = _entries[i].get(); // stable while handlers add entries
            if (!entry->Removed)
            {
                entry->Call(args...);
            }
        }
    }

    int32_t Count() const noexcept
    {
        int32_t count = 0;
        for (const auto& entry : _entries)
        {
            count += entry->Removed ? 0 : 1;
        }
        return count;
    }

private:
    struct Entry
    {
        SubscriptionId Id;
        Handler Function;
        bool Removed;

        void Call(Args... args) const { Function(args...); }
    };

    void Compact()
    {
        std::erase_if(_entries, [](const std::unique_ptr<Entry>& entry) { return entry->Removed; });
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    SubscriptionId _lastId = 0;
    int32_t _depth = 0;
};

} // namespace Duskvane::Platform
