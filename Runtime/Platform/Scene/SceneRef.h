#pragma once
// A non-owning reference to a scene node or component that turns absent once the object is
// destroyed, so a holder can test liveness instead of keeping a dangling pointer. A node or
// component whose destruction is only pending (deferred to the frame's end) is still alive.

#include <memory>

namespace Duskvane::Platform
{

template <typename T>
class SceneRef
{
public:
    SceneRef() noexcept = default;
    SceneRef(T* object) // NOLINT: implicit from a pointer, as a pointer converts
        : _object(object), _alive(object != nullptr ? object->AliveToken() : nullptr)
    {
    }

    // The object, or null when none was given or it has been destroyed since.
    T* Get() const noexcept { return _alive && *_alive ? _object : nullptr; }
    T* operator->() const noexcept { return Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    void Reset() noexcept
    {
        _object = nullptr;
        _alive.reset();
    }

private:
    T* _object = nullptr;
    std::shared_ptr<const bool> _alive;
};

} // namespace Duskvane::Platform
