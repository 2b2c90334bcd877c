#pragma once
// The component on a rigged model's root that an animation graph drives: each frame (late,
// after every Update has set weights and speeds) it lets its graph advance on the scaled game
// time and pose the model's bones. It keeps the settings the figures give it: no controller,
// root motion on or off, and whether bone updates are skipped while nothing of the model is
// drawn.

#include "Platform/Scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Duskvane::Platform
{

class AnimationGraph;

enum class AnimatorCulling : uint8_t
{
    AlwaysAnimate = 0,
    // Time moves on, but the bones are only posed while a renderer of the model draws.
    CullUpdateTransforms = 1,
};

std::string ToString(AnimatorCulling value);

class Animator : public Component
{
public:
    Animator() = default;
    ~Animator() override;

    // The state machine asset the model came with; empty for none.
    const std::string& Controller() const noexcept { return _controller; }
    void SetController(std::string controller) { _controller = std::move(controller); }
    bool ApplyRootMotion() const noexcept { return _applyRootMotion; }
    void SetApplyRootMotion(bool on) noexcept { _applyRootMotion = on; }
    AnimatorCulling Culling() const noexcept { return _culling; }
    void SetCulling(AnimatorCulling culling) noexcept { _culling = culling; }

    // The graph whose output this is, or null (also once that graph is gone).
    AnimationGraph* Graph() const noexcept { return _graphAlive && *_graphAlive ? _graph : nullptr; }
    // True when some renderer on the model's nodes draws this frame.
    bool ModelVisible() const;

protected:
    void LateUpdate() override;

private:
    friend class AnimationGraph;
    void Attach(AnimationGraph* graph);

    std::string _controller;
    bool _applyRootMotion = false;
    AnimatorCulling _culling = AnimatorCulling::AlwaysAnimate;
    AnimationGraph* _graph = nullptr;
    std::shared_ptr<const bool> _graphAlive;
};

} // namespace Duskvane::Platform
