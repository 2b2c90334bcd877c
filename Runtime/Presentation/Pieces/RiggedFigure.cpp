/*
 * Builds an animated figure from a manifest and drives its clips. Spawn loads the manifest and
 * model, creates the node and calls Initialise, which sets up renderer, animator, bounds, hand
 * socket and material, then has BuildGraph make the mixer and starts a first clip. Play picks the
 * clip and sets up a fade, and Update moves the mixer weights until the fade ends. Clip data sits
 * in parallel lists whose index is also the mixer input. Materials are cached per manifest id and
 * side, so figures of the same kind share them.
 */
#include "Presentation/Pieces/RiggedFigure.h"

#include "Platform/Animation/AnimationGraph.h"
#include "Platform/Animation/AnimationResources.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Animation/ModelTemplate.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/RenderResources.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/SkinnedMeshRenderer.h"
#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"
#include "Platform/Scene/Time.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"
#include "Presentation/RenderSetup.h"

#include <algorithm>
#include <cmath>

namespace Duskvane::Presentation
{

namespace
{

constexpr std::string_view Tag = "[Duskvane.Rigged] ";

void Warn(std::string_view id, const std::string& what)
{
    std::string line(Tag);
    line += id;
    line += ": ";
    line += what;
    Platform::Log::Warning(line);
}

// Owns the materials, keyed by manifest id and side. Callers get raw pointers, which stay valid
// when the map grows because the materials live on the heap.
std::unordered_map<std::string, std::unique_ptr<Platform::Material>>& Shared()
{
    static std::unordered_map<std::string, std::unique_ptr<Platform::Material>> materials(4);
    return materials;
}

} // namespace

// --- Static --------------------------------------------------------------------------------------

std::shared_ptr<const RiggedFigure::Manifest> RiggedFigure::LoadManifest(std::string_view id)
{
    const std::string path = std::string(Folder) + std::string(id);
    const std::shared_ptr<const Platform::Resources> resources = Platform::Resources::Default();
    // A missing resource service takes the same path as a missing file: one warning and a null
    // manifest.
    std::shared_ptr<const Platform::TextResource> text = resources != nullptr ? resources->LoadText(path) : nullptr;
    if (text == nullptr)
    {
        Warn(id, "manifest Resources/" + path + ".json missing");
        return nullptr;
    }
    std::string error;
    bool wrongFormat = false;
    std::shared_ptr<const Manifest> manifest = ParseManifest(text->Text(), error, wrongFormat);
    // Released after parsing because ParseManifest reads a view of this text; the manifest keeps
    // its own strings.
    Platform::Resources::Release(text);
    if (manifest == nullptr)
    {
        // A format error is already a full message, while a parser error needs the prefix to make
        // sense in the log.
        Warn(id, wrongFormat ? error : "unreadable manifest: " + error);
    }
    return manifest;
}

// Loads manifest and model before creating a node, so a missing asset leaves nothing in the scene.
// Once the node exists, a failure has to destroy it together with the model below it.
RiggedFigure* RiggedFigure::Spawn(std::string_view id, Platform::SceneNode* parent, float modelScale, bool rust)
{
    std::shared_ptr<const Manifest> manifest = LoadManifest(id);
    if (manifest == nullptr)
    {
        return nullptr;
    }
    const std::string modelPath = std::string(Folder) + manifest->model;
    const Platform::ModelTemplate* model = Platform::AnimationResources::LoadModel(modelPath);
    if (model == nullptr)
    {
        Warn(id, "model Resources/" + modelPath + " missing");
        return nullptr;
    }
    Platform::Scene* scene = parent != nullptr ? &parent->GetScene() : Platform::Scene::Active();
    if (scene == nullptr)
    {
        return nullptr;
    }
    Platform::SceneNode* node = scene->CreateNode("RiggedFigure." + std::string(id), parent);
    // The scale goes on the outer node and the model hangs below it, so SetModelYaw can turn the
    // model without touching this transform.
    node->SetLocalScale(Platform::Vector3::One() * modelScale);
    Platform::SceneNode* instance = model->Instantiate(node);
    if (instance != nullptr)
    {
        instance->SetName(manifest->model);
    }
    auto* figure = node->AddComponent<RiggedFigure>();
    if (instance == nullptr || !figure->Initialise(manifest, instance, rust))
    {
        RenderSetup::DestroySafe(node);
        return nullptr;
    }
    return figure;
}

const Platform::AnimationClip* RiggedFigure::LoadClip(std::string_view resource)
{
    for (const Platform::AnimationClip* clip : Platform::AnimationResources::LoadClips(resource))
    {
        if (clip != nullptr && !clip->Name().starts_with("__preview__"))
        {
            return clip;
        }
    }
    return nullptr;
}

// The key uses the id written inside the manifest, for example "scout" with rust gives
// "scout.rust". Two manifests with the same id would therefore share the material built first.
Platform::Material* RiggedFigure::SharedMaterial(const Manifest* manifest, bool rust)
{
    if (manifest == nullptr || !manifest->textures.has_value())
    {
        return nullptr;
    }
    const std::string materialId = manifest->id + (rust ? ".rust" : ".teal");
    auto& shared = Shared();
    // A hit skips the shader choice too, so a material built on the fallback shader stays in use
    // until ResetSharedMaterials. A null shader below stores nothing, and the next call tries
    // again.
    if (const auto found = shared.find(materialId); found != shared.end())
    {
        return found->second.get();
    }
    std::shared_ptr<const Platform::Shader> shader;
    if (Platform::ShaderLibrary::IsUsable(PieceShaderName))
    {
        shader = Platform::ShaderLibrary::Find(PieceShaderName);
    }
    else
    {
        Platform::Log::Warning(std::string(Tag) + std::string(PieceShaderName) + " unavailable; using " +
                               std::string(FallbackShaderName));
        shader = Platform::ShaderLibrary::Find(FallbackShaderName);
    }
    if (shader == nullptr)
    {
        return nullptr;
    }
    auto material = std::make_unique<Platform::Material>(shader, "Duskvane.Rigged." + materialId);
    RenderSetup::MarkGenerated(material.get());
    const Textures& textures = *manifest->textures;
    // Paths are used as written in the manifest, without the Folder prefix that the model path
    // gets. Colour maps load as non-linear; normal and mask maps hold data and load as linear.
    const auto load = [](const std::string& path, bool linear) -> Platform::Texture2D* {
        if (path.empty())
        {
            return nullptr;
        }
        Platform::TextureImport import;
        import.Linear = linear;
        return Platform::RenderResources::LoadTexture(path, import);
    };
    if (Platform::Texture2D* albedo = load(rust ? textures.rust : textures.teal, false); albedo != nullptr)
    {
        material->SetTexture(BaseMapId, albedo);
    }
    // The shader may be the fallback, so normal and mask maps are set just when it has the
    // property.
    if (Platform::Texture2D* normal = load(textures.normal, true); normal != nullptr && material->HasProperty(NormalMapId))
    {
        material->SetTexture(NormalMapId, normal);
    }
    if (Platform::Texture2D* mask = load(textures.mask, true); mask != nullptr && material->HasProperty(MaskMapId))
    {
        material->SetTexture(MaskMapId, mask);
    }
    // Taken before the move, which leaves the unique_ptr empty.
    Platform::Material* raw = material.get();
    shared.emplace(materialId, std::move(material));
    return raw;
}

// Destroys the materials, so pointers returned earlier by SharedMaterial are invalid afterwards.
void RiggedFigure::ResetSharedMaterials()
{
    Shared().clear();
}

// Dividing by the model's scale cancels the spawn scale: a bone at 0.03 under a model at 3 gives
// 0.01. The absolute value keeps mirrored scales positive.
float RiggedFigure::LossyScale(const Platform::SceneNode* bone, const Platform::SceneNode& model)
{
    const float modelScale = model.LossyScale().x;
    if (bone == nullptr || std::fabs(modelScale) <= 1e-9f)
    {
        return 1.0f;
    }
    return std::fabs(bone->LossyScale().x / modelScale);
}

// A child's whole subtree is searched before its next sibling, so with duplicate names a deep
// match under the first child wins over a shallow one under the second.
Platform::SceneNode* RiggedFigure::FindDeep(Platform::SceneNode* root, std::string_view name)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    if (root->Name() == name)
    {
        return root;
    }
    for (int32_t i = 0; i < root->ChildCount(); ++i)
    {
        if (Platform::SceneNode* found = FindDeep(root->GetChild(i), name); found != nullptr)
        {
            return found;
        }
    }
    return nullptr;
}

// --- Per figure ----------------------------------------------------------------------------------

RiggedFigure::~RiggedFigure() = default;

const std::string& RiggedFigure::Id() const
{
    // Gives the returned reference something lasting to point at while no manifest is set.
    static const std::string none;
    return _manifest != nullptr ? _manifest->id : none;
}

bool RiggedFigure::Initialise(std::shared_ptr<const Manifest> manifest, Platform::SceneNode* model, bool rust)
{
    // Stored before the checks so that the warnings below can name the figure through Id().
    _manifest = std::move(manifest);
    if (_manifest == nullptr || model == nullptr)
    {
        return false;
    }
    std::vector<Platform::SkinnedMeshRenderer*> renderers;
    model->GetComponentsInChildren(renderers, true);
    if (renderers.empty())
    {
        Warn(Id(), "no SkinnedMeshRenderer in the model");
        return false;
    }
    // The first renderer found carries the material, tint and bounds; further ones keep what the
    // model gave them.
    _renderer = renderers.front();
    _animator = model->GetComponent<Platform::Animator>();
    if (_animator == nullptr)
    {
        _animator = model->AddComponent<Platform::Animator>();
    }
    // Poses come from the graph built below, so the animator gets an empty controller. With root
    // motion off the clips do not move the model; SpeedFor relates playback rate to ground speed
    // instead.
    _animator->SetController({});
    _animator->SetApplyRootMotion(false);
    _animator->SetCulling(Platform::AnimatorCulling::CullUpdateTransforms);
    _renderer->SetUpdateWhenOffscreen(false);
    _renderer->SetBoneInfluences(2);
    _renderer->SetSkinnedMotionVectors(false);

    // A cube 2.6 times the figure's height, in the root bone's scale: generous enough for any
    // pose, so no bounds are measured per frame.
    const float height = std::max(_manifest->heightMm, 1.0f) * 0.001f * 2.6f;
    // With a height of 1800 mm, height is 1.8 * 2.6 = 4.68; a root bone ratio of 0.01 turns that
    // into 468 local units. The floors keep a zero height from giving an empty box and a zero
    // ratio from dividing by zero.
    const float size = height / std::max(LossyScale(_renderer->RootBone(), *model), 1e-6f);
    _renderer->SetLocalBounds(Platform::Bounds(Platform::Vector3::Zero(), Platform::Vector3::One() * size));

    _hand = _manifest->handBone.empty() ? nullptr : FindDeep(model, _manifest->handBone);
    // Not fatal: the figure still plays, and SocketTipWorld falls back to the node's position.
    if (_hand == nullptr)
    {
        Warn(Id(), "hand bone '" + _manifest->handBone + "' not found");
    }
    else if (_manifest->socketTip.size() == 3)
    {
        const Platform::Vector3 tip{_manifest->socketTip[0], _manifest->socketTip[1], _manifest->socketTip[2]};
        // The tip is given in model space. It is converted to hand space once, before the graph
        // starts, so that it later follows the hand through any pose.
        _tipLocal = _hand->InverseTransformPoint(model->TransformPoint(tip));
    }
    SetTeam(rust);
    if (!BuildGraph(*_manifest))
    {
        return false;
    }
    // Without an "idle" clip the first one that loaded is used; BuildGraph has succeeded, so
    // _names is not empty.
    const bool hasIdle = IndexOf("idle") >= 0;
    return Play(hasIdle ? std::string_view("idle") : std::string_view(_names.front()), 0.0f, 1.0f);
}

// Call it once per figure: the lists are appended to and not cleared, and their indices must match
// the inputs of the mixer created here.
bool RiggedFigure::BuildGraph(const Manifest& manifest)
{
    std::vector<const Platform::AnimationClip*> clips;
    for (const auto& entry : manifest.clips)
    {
        const Platform::AnimationClip* clip = entry.has_value() ? LoadClip(entry->resource) : nullptr;
        if (clip == nullptr)
        {
            Warn(Id(), "clip " + (entry.has_value() ? entry->resource : std::string("?")) + " missing; skipped");
            // A skipped entry is added to none of the lists, which keeps them aligned. If the
            // second of three clips is missing, the third gets index 1.
            continue;
        }
        clips.push_back(clip);
        _names.push_back(entry->name);
        _loops.push_back(entry->loop);
        _travel.push_back(entry->travelMmPerSecond);
    }
    if (clips.empty())
    {
        return false;
    }
    _graph = std::make_unique<Platform::AnimationGraph>("Duskvane.Rigged." + manifest.id);
    _mixer = &_graph->CreateMixer(static_cast<int32_t>(clips.size()));
    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        Platform::AnimationClipPlayer& player = _graph->CreateClipPlayer(*clips[i]);
        player.SetFootIK(false);
        player.SetApplyPlayableIK(false);
        // One-shot clips get an explicit duration equal to the clip length, the same length
        // CurrentFinished compares against.
        if (!_loops[i])
        {
            player.SetDuration(clips[i]->Length());
        }
        // Players start paused at weight 0; Play is what starts one and gives it weight.
        player.Pause();
        _graph->Connect(player, static_cast<int32_t>(i), 0.0f);
        _playables.push_back(&player);
    }
    _graph->SetOutput("Animation", _animator);
    _graph->Play();
    return true;
}

// With duplicate names the first entry wins, so a later one cannot be reached by name.
int32_t RiggedFigure::IndexOf(std::string_view clipName) const
{
    for (std::size_t i = 0; i < _names.size(); ++i)
    {
        if (_names[i] == clipName)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool RiggedFigure::Play(std::string_view clipName, float fadeSeconds, float speed)
{
    const int32_t index = IndexOf(clipName);
    if (index < 0 || _graph == nullptr || !_graph->IsValid())
    {
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    // A looping clip keeps its position, so a caller may repeat the request to adjust speed
    // without restarting the stride. A one-shot that is already current goes on and restarts from
    // time 0.
    if (index == _current && _loops[at])
    {
        _playables[at]->SetSpeed(speed);
        return true;
    }
    // At most two clips blend. If a third starts during a fade, the one fading out is dropped and
    // the current one takes its place. A return to the clip fading out is not stopped here, since
    // it is about to restart.
    if (_previous >= 0 && _previous != index)
    {
        Stop(_previous);
    }
    _playables[at]->SetTime(0.0);
    _playables[at]->SetSpeed(speed);
    _playables[at]->Play();
    // Switches at once when there is nothing to fade from: no fade time, no current clip, or a
    // one-shot restarting itself. Stopping all the others also ends a fade in progress.
    if (fadeSeconds <= 0.0f || _current < 0 || index == _current)
    {
        for (int32_t i = 0; i < static_cast<int32_t>(_playables.size()); ++i)
        {
            if (i != index)
            {
                Stop(i);
            }
        }
        _mixer->SetInputWeight(index, 1.0f);
        _previous = -1;
        _fadeSeconds = 0.0f;
    }
    else
    {
        // The old clip keeps playing while Update shifts the weight; the new one starts at 0 until
        // then.
        _previous = _current;
        _fadeSeconds = fadeSeconds;
        _fadeElapsed = 0.0f;
        _mixer->SetInputWeight(index, 0.0f);
    }
    _current = index;
    return true;
}

// Out-of-range indices are ignored. _current and _previous are left as they are, so the caller has
// to keep them right.
void RiggedFigure::Stop(int32_t index)
{
    if (_mixer == nullptr || index < 0 || index >= static_cast<int32_t>(_playables.size()))
    {
        return;
    }
    _mixer->SetInputWeight(index, 0.0f);
    _playables[static_cast<std::size_t>(index)]->Pause();
}

void RiggedFigure::Update()
{
    // _previous is the fade flag: below 0 there is no fade and the weights stay as Play left them.
    if (_previous < 0 || _graph == nullptr || !_graph->IsValid())
    {
        return;
    }
    _fadeElapsed += Platform::Time::DeltaTime();
    // The two weights add up to 1. For a fade of 0.15 s with 0.06 s elapsed, the new clip has 0.4
    // and the old one 0.6.
    const float w = _fadeSeconds > 0.0f ? std::clamp(_fadeElapsed / _fadeSeconds, 0.0f, 1.0f) : 1.0f;
    _mixer->SetInputWeight(_current, w);
    _mixer->SetInputWeight(_previous, 1.0f - w);
    if (w >= 1.0f)
    {
        Stop(_previous);
        _previous = -1;
    }
}

// The graph object stays but is no longer valid, which Play and Update test before using it.
void RiggedFigure::OnDestroy()
{
    if (_graph != nullptr && _graph->IsValid())
    {
        _graph->Destroy();
    }
}

// Gives the playback speed at which the clip's travel matches the ground speed: 900 mm/s over a
// clip travel of 600 gives 1.5. Negative ground speed counts as 0.
float RiggedFigure::SpeedFor(std::string_view clipName, float groundMmPerSecond) const
{
    const int32_t index = IndexOf(clipName);
    if (index < 0)
    {
        return 1.0f;
    }
    const float travel = _travel[static_cast<std::size_t>(index)];
    // Written as a negation so that NaN also ends up at normal speed, along with clips that have
    // no travel.
    if (!(travel > 0.0f))
    {
        return 1.0f;
    }
    return std::max(groundMmPerSecond, 0.0f) / travel;
}

void RiggedFigure::SetTeam(bool rust)
{
    _rust = rust;
    if (_renderer == nullptr || _manifest == nullptr)
    {
        return;
    }
    // If no shared material can be made, the renderer keeps the one it has, though _rust already
    // holds the new side.
    if (Platform::Material* material = SharedMaterial(_manifest.get(), rust); material != nullptr)
    {
        _renderer->SetSharedMaterial(material);
    }
}

// Replaces the team material on this renderer; a later SetTeam that finds a shared material
// overrides it again.
void RiggedFigure::ApplyMaterial(Platform::Material* material)
{
    if (_renderer != nullptr && material != nullptr)
    {
        _renderer->SetSharedMaterial(material);
    }
}

void RiggedFigure::SetTint(Platform::Color tint)
{
    if (_renderer == nullptr)
    {
        return;
    }
    const float dr = tint.r - 1.0f;
    const float dg = tint.g - 1.0f;
    const float db = tint.b - 1.0f;
    const float da = tint.a - 1.0f;
    // A tint within about 0.00001 of opaque white changes nothing visible, so the property block
    // is removed instead of being filled with white.
    if (dr * dr + dg * dg + db * db + da * da <= 1e-10f)
    {
        _renderer->ClearPropertyBlock();
        return;
    }
    _block.SetColor(BaseColorId, tint);
    _hasBlock = true;
    _renderer->SetPropertyBlock(_block);
}

// Sets the model's rotation below the figure node. The angle is absolute, so repeated calls do not
// add up.
void RiggedFigure::SetModelYaw(float degrees)
{
    if (_animator != nullptr)
    {
        _animator->Node().SetLocalRotation(Platform::Quaternion::AngleAxis(degrees, Platform::Vector3::Up()));
    }
}

Platform::Texture2D* RiggedFigure::LoadTexture(std::string_view which) const
{
    if (_manifest == nullptr || !_manifest->textures.has_value())
    {
        return nullptr;
    }
    const Textures& t = *_manifest->textures;
    const std::string* path = which == "teal"     ? &t.teal
                              : which == "rust"   ? &t.rust
                              : which == "normal" ? &t.normal
                              : which == "mask"   ? &t.mask
                                                  : nullptr;
    if (path == nullptr || path->empty())
    {
        return nullptr;
    }
    Platform::TextureImport import;
    import.Linear = which == "normal" || which == "mask";
    return Platform::RenderResources::LoadTexture(*path, import);
}

// The view points into _names and must not outlive the figure.
std::optional<std::string_view> RiggedFigure::Current() const
{
    if (_current < 0)
    {
        return std::nullopt;
    }
    return std::string_view(_names[static_cast<std::size_t>(_current)]);
}

float RiggedFigure::CurrentTime() const
{
    return _current < 0 ? 0.0f : static_cast<float>(_playables[static_cast<std::size_t>(_current)]->Time());
}

// Looping clips never count as finished, and neither does a figure with no current clip.
bool RiggedFigure::CurrentFinished() const
{
    if (_current < 0 || _loops[static_cast<std::size_t>(_current)])
    {
        return false;
    }
    const Platform::AnimationClipPlayer& player = *_playables[static_cast<std::size_t>(_current)];
    return player.Time() >= player.Clip().Length();
}

Platform::Vector3 RiggedFigure::SocketTipWorld() const
{
    // Computed from the hand's transform at the time of the call, so the result belongs to that
    // pose and should not be kept across frames.
    return _hand != nullptr ? _hand->TransformPoint(_tipLocal) : Node().Position();
}

// The manifest's height, without the scale passed to Spawn.
float RiggedFigure::HeightMm() const noexcept
{
    return _manifest != nullptr ? _manifest->heightMm : 0.0f;
}

float RiggedFigure::WeightOf(std::string_view clipName) const
{
    const int32_t index = IndexOf(clipName);
    return index < 0 || _mixer == nullptr ? 0.0f : _mixer->InputWeight(index);
}

} // namespace Duskvane::Presentation
