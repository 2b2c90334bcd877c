#pragma once
// The common base of the rendering data the program creates at run time (meshes, materials,
// textures): a name, a change counter that a drawing backend reads to know when to upload
// again, and a liveness token, so that holders that do not own the object (renderers, material
// texture slots, draw submissions) see it as absent once its owner has destroyed it instead of
// holding a dangling pointer.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Duskvane::Platform
{

template <typename T>
class RenderRef;

class RenderObject
{
public:
    virtual ~RenderObject() { *_alive = false; }

    // --- Identity ----------------------------------------------------------------------
    const std::string& Name() const noexcept { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Grows by one on every change of the object's content; never goes back.
    uint64_t Version() const noexcept { return _version; }

    // Marked as generated at run time: never saved with a scene or into a build, and not
    // unloaded by the clean-up of objects that nothing references. A copy starts unmarked.
    bool Generated() const noexcept { return _generated; }
    void SetGenerated(bool generated) noexcept { _generated = generated; }

protected:
    explicit RenderObject(std::string name) : _name(std::move(name)) {}
    // A copy is a new object: a fresh token and its own counter.
    RenderObject(const RenderObject& other) : _name(other._name) {}
    RenderObject& operator=(const RenderObject& other)
    {
        _name = other._name;
        Touch();
        return *this;
    }

    void Touch() noexcept { ++_version; }

private:
    template <typename T>
    friend class RenderRef;

    std::string _name;
    uint64_t _version = 1;
    bool _generated = false;
    // Shared with every RenderRef to this object; set to false when the object dies.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// A non-owning reference to a render object that turns absent when the object is destroyed.
template <typename T>
class RenderRef
{
public:
    RenderRef() noexcept = default;
    RenderRef(T* object) : _object(object) // NOLINT: implicit from a pointer, like a pointer
    {
        if (object != nullptr)
        {
            _alive = object->_alive;
        }
    }

    // The object, or null when none was given or it has been destroyed since.
    T* Get() const noexcept { return _alive && *_alive ? _object : nullptr; }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    T* operator->() const noexcept { return Get(); }

    void Reset() noexcept
    {
        _object = nullptr;
        _alive.reset();
    }

private:
    T* _object = nullptr;
    std::shared_ptr<bool> _alive;
};

} // namespace Duskvane::Platform
