#pragma once
// A unit shown as a skinned, animated figure: the scene component that spawns an authored
// model template under an entity's visual from its manifest "Rigged/" + id (tagged
// "duskvane-rigged/1"), sets its team material, builds the animation mixing graph of its clips
// and plays and cross-fades them. Every asset problem is a "[Duskvane.Rigged] " warning and a
// fallback: no manifest, model, renderer or clip means no figure.

#include "Platform/Math/Color.h"
#include "Platform/Math/Vector3.h"
#include "Platform/Render/PropertyBlock.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Scene/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Duskvane::Platform
{
class AnimationClip;
class AnimationClipPlayer;
class AnimationGraph;
class AnimationMixer;
class Animator;
class Material;
class SceneNode;
class SkinnedMeshRenderer;
class Texture2D;
} // namespace Duskvane::Platform

namespace Duskvane::Presentation
{

class RiggedFigure : public Platform::Component
{
public:
    static constexpr std::string_view Folder = "Rigged/";
    static constexpr std::string_view ManifestFormat = "duskvane-rigged/1";
    static constexpr std::string_view PieceShaderName = "Duskvane/PieceLit";
    static constexpr std::string_view FallbackShaderName = "Builtin/StandardLit";
    static constexpr float DefaultFadeSeconds = 0.15f;
    static constexpr Platform::Vector3 Forward{1.0f, 0.0f, 0.0f};
    static inline const int32_t BaseMapId = Platform::ShaderProperty::ToId("_BaseMap");
    static inline const int32_t BaseColorId = Platform::ShaderProperty::ToId("_BaseColor");
    static inline const int32_t NormalMapId = Platform::ShaderProperty::ToId("_NormalMap");
    static inline const int32_t MaskMapId = Platform::ShaderProperty::ToId("_MaskMap");

    // --- Manifest records ----------------------------------------------------------------------
    struct Textures
    {
        std::string teal;
        std::string rust;
        std::string normal;
        std::string mask;
    };

    struct ClipInfo
    {
        std::string name;
        std::string resource;
        bool loop = false;
        float travelMmPerSecond = 0.0f;
    };

    struct Manifest
    {
        std::string format;
        std::string id;
        std::string model;
        std::string forward;
        float heightMm = 0.0f;
        std::string handBone;
        std::vector<float> socketTip;
        std::optional<Textures> textures;
        // A null element of the JSON array stays an empty optional.
        std::vector<std::optional<ClipInfo>> clips;
    };

    // --- Static ---------------------------------------------------------------------------------
    // The manifest "Rigged/" + id, accepted only with the right format, a model and a clip.
    static std::shared_ptr<const Manifest> LoadManifest(std::string_view id);
    // The manifest read from text, or null with the reason in `error` (also for a manifest that
    // is not duskvane-rigged/1).
    static std::shared_ptr<const Manifest> ParseManifest(std::string_view json, std::string& error, bool& wrongFormat);
    // The node "RiggedFigure." + id under parent with the model and this component, or null.
    static RiggedFigure* Spawn(std::string_view id, Platform::SceneNode* parent, float modelScale, bool rust);
    // The first clip at the resource path whose name does not begin with "__preview__".
    static const Platform::AnimationClip* LoadClip(std::string_view resource);
    // The figure material of the manifest and side, shared by every figure for the process.
    static Platform::Material* SharedMaterial(const Manifest* manifest, bool rust);
    // |bone's world scale x / model's|; 1 without a bone or for a model of scale x about 0.
    static float LossyScale(const Platform::SceneNode* bone, const Platform::SceneNode& model);
    // Depth-first: the root itself, then each child in order.
    static Platform::SceneNode* FindDeep(Platform::SceneNode* root, std::string_view name);
    // Forgets the shared materials (tests).
    static void ResetSharedMaterials();

    // --- Per figure ------------------------------------------------------------------------------
    RiggedFigure() = default;
    ~RiggedFigure() override;

    bool Initialise(std::shared_ptr<const Manifest> manifest, Platform::SceneNode* model, bool rust);
    bool BuildGraph(const Manifest& manifest);
    // Plays the clip: only the speed changes when it already loops as the current clip; a hard
    // switch without a fade, else a cross-fade over fadeSeconds.
    bool Play(std::string_view clipName, float fadeSeconds, float speed);
    void Stop(int32_t index);
    float SpeedFor(std::string_view clipName, float groundMmPerSecond) const;
    void SetTeam(bool rust);
    void ApplyMaterial(Platform::Material* material);
    void SetTint(Platform::Color tint);
    void SetModelYaw(float degrees);
    Platform::Texture2D* LoadTexture(std::string_view which) const;

    // --- State ---------------------------------------------------------------------------------
    const std::vector<std::string>& ClipNames() const noexcept { return _names; }
    // The current clip's name, absent when none.
    std::optional<std::string_view> Current() const;
    float CurrentTime() const;
    bool CurrentFinished() const;
    Platform::SceneNode* Hand() const noexcept { return _hand; }
    Platform::Vector3 SocketTipWorld() const;
    float HeightMm() const noexcept;
    Platform::Animator* Animator() const noexcept { return _animator; }
    Platform::SkinnedMeshRenderer* Renderer() const noexcept { return _renderer; }
    bool IsRust() const noexcept { return _rust; }
    // The mixer weight of a clip (0 for an unknown one).
    float WeightOf(std::string_view clipName) const;
    Platform::AnimationGraph* Graph() const noexcept { return _graph.get(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    int32_t IndexOf(std::string_view clipName) const;
    const std::string& Id() const;

    std::vector<std::string> _names;
    std::vector<Platform::AnimationClipPlayer*> _playables;
    std::vector<bool> _loops;
    std::vector<float> _travel;
    std::unique_ptr<Platform::AnimationGraph> _graph;
    Platform::AnimationMixer* _mixer = nullptr;
    Platform::Animator* _animator = nullptr;
    Platform::SkinnedMeshRenderer* _renderer = nullptr;
    Platform::PropertyBlock _block;
    bool _hasBlock = false;
    std::shared_ptr<const Manifest> _manifest;
    Platform::SceneNode* _hand = nullptr;
    Platform::Vector3 _tipLocal;
    bool _rust = false;
    int32_t _current = -1;
    int32_t _previous = -1;
    float _fadeSeconds = 0.0f;
    float _fadeElapsed = 0.0f;
};

enum class FigureState : uint8_t
{
    Idle = 0,
    Walk = 1,
    Work = 2,
    Fall = 3,
};

} // namespace Duskvane::Presentation
