/*
 * Turns resource files into textures and materials and owns the results in one process-wide cache.
 * The Load methods look up root and path first, and on a miss they resolve, read and decode the
 * file, then store the outcome even when it is null. DecodePng and ParseMaterial do the conversion
 * and report through an error string, which the Load methods write to the log. A material with
 * textures calls back into LoadTexture, so its textures land in the same cache. Callers get plain
 * pointers that stay valid until UnloadAll.
 */
#include "Platform/Render/RenderResources.h"

#include "Platform/Render/Material.h"
#include "Platform/Render/ShaderLibrary.h"
#include "Platform/Render/ShaderProperty.h"
#include "Platform/Services/JsonRecords.h"
#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <array>
#include <map>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

using Json = nlohmann::json;

// Loaded objects by resource root and path; a null entry remembers a failed load.
struct Cache
{
    // The cache owns the objects through unique_ptr, so later insertions do not move them and the
    // pointers handed out hold. Members are destroyed in reverse order, so materials go before
    // textures, as in UnloadAll.
    std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> textures;
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
};

Cache& TheCache()
{
    // Built on the first call, so no other static object has to be set up before it.
    static Cache cache;
    return cache;
}

std::string CacheKey(const Resources& resources, std::string_view path)
{
    // The line break keeps root and path apart: without it, root "ab" with path "c" and root "a"
    // with path "bc" would share a key.
    return resources.Root().string() + '\n' + std::string(path);
}

// Appends to the text so that one pass can report several problems, as in "$.name: must be a
// non-empty string; $.instancing: must be true or false".
void AddProblem(std::string& error, const std::string& path, const std::string& message)
{
    if (!error.empty())
    {
        error += "; ";
    }
    error += path + ": " + message;
}

constexpr std::string_view NotANumber = "must be a finite number";
constexpr std::string_view NotFourNumbers = "must be an array of 4 finite numbers";

// Four floats from an array; false with the problem in `problem`.
bool ReadFour(const Json& value, Vector4& out, std::string& problem)
{
    if (!value.is_array() || value.size() != 4)
    {
        problem = NotFourNumbers;
        return false;
    }
    // The numbers are gathered here first, so out stays untouched unless the four of them pass.
    float parts[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (!JsonRecords::FitsFloat(value[i]))
        {
            problem = JsonRecords::FloatProblem(value[i], NotFourNumbers);
            return false;
        }
        parts[i] = value[i].get<float>();
    }
    out = Vector4(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

// Deflate never inflates more than 1032 to 1, so a file shorter than that share of the pixel
// data its header declares cannot hold the image: it is cut short or lies about its size. It is
// refused before a buffer of the declared size is made.
constexpr uint64_t MaxInflateRatio = 1032;

// PNG stores its numbers with the highest byte first: 00 00 01 00 reads as 256. The casts come
// before the shifts because a byte of 128 or more shifted by 24 would overflow a signed int. The
// caller must make sure that four bytes exist at the offset.
uint32_t ReadBigEndian(std::span<const uint8_t> bytes, std::size_t at)
{
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
}

// True when the file is long enough for the pixels its header declares. Called once libpng has
// read the header, which it checks is the first chunk, so its fields are at fixed places.
bool HoldsDeclaredPixels(std::span<const uint8_t> bytes)
{
    constexpr std::size_t HeaderFields = 16; // signature, chunk length and type
    // Width sits at byte 16, height at 20, bit depth at 24 and colour type at 25, so the reads
    // below need 26 bytes.
    if (bytes.size() < HeaderFields + 10)
    {
        return false;
    }
    const uint64_t width = ReadBigEndian(bytes, HeaderFields);
    const uint64_t height = ReadBigEndian(bytes, HeaderFields + 4);
    const uint64_t depth = bytes[HeaderFields + 8];
    uint64_t channels = 1; // grey, or palette indices
    // The depth counts bits per channel, so RGB at depth 8 takes 24 bits a pixel, while a palette
    // image at depth 4 takes 4.
    switch (bytes[HeaderFields + 9])
    {
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        break;
    }
    // Every pixel is stored once, interlaced or not; the row filter bytes only add to this.
    const uint64_t pixelBits = width * height * depth * channels;
    // Both sides are in bits. A 1024 x 1024 RGBA image of depth 8 has 33554432 bits; divided by
    // 1032 * 8 that is just over 4064, so a file of 4064 bytes is refused and one of 4065 passes.
    // DecodePng checks the image size first, which keeps the product on the left small.
    return pixelBits <= static_cast<uint64_t>(bytes.size()) * MaxInflateRatio * 8;
}

} // namespace

std::unique_ptr<Texture2D> RenderResources::DecodePng(std::span<const uint8_t> bytes,
                                                      const TextureImport& import, std::string name,
                                                      std::string& error)
{
    error.clear();
    // libpng's simplified API expects a zeroed structure with the version filled in before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
    {
        error = bytes.empty() ? std::string("no bytes") : std::string(image.message);
        png_image_free(&image);
        return nullptr;
    }
    if (image.width < 1 || image.height < 1 || image.width > static_cast<png_uint_32>(Texture2D::MaxSize) ||
        image.height > static_cast<png_uint_32>(Texture2D::MaxSize))
    {
        error = "image size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " is outside 1..16384";
        // A successful begin leaves read state allocated inside libpng, so an exit before the
        // finish call has to free it.
        png_image_free(&image);
        return nullptr;
    }
    // Must come after the begin call, which validates the header, and before the pixel buffer is
    // allocated from the declared size.
    if (!HoldsDeclaredPixels(bytes))
    {
        error = "the file is too short for the " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " image it declares";
        png_image_free(&image);
        return nullptr;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA, which is why a row is width *
    // 4 bytes below.
    image.format = PNG_FORMAT_RGBA;
    const auto width = static_cast<int32_t>(image.width);
    const auto height = static_cast<int32_t>(image.height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A 2 x 3 image needs 8 * 3 = 24 bytes; the top PNG row then lands at offset 16 and the bottom
    // one at 0.
    std::vector<uint8_t> rgba(rowBytes * static_cast<std::size_t>(height));
    // A negative row stride makes libpng write the top PNG row last, so texture row 0 is the
    // image's bottom row, as textures are addressed.
    if (png_image_finish_read(&image, nullptr, rgba.data(), -static_cast<png_int_32>(rowBytes), nullptr) == 0)
    {
        error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    auto texture = std::make_unique<Texture2D>(width, height, TextureFormat::RGBA32, import.MipChain,
                                               import.Linear, std::move(name));
    texture->SetWrap(import.Wrap);
    texture->SetFilter(import.Filter);
    texture->SetAnisotropy(import.Anisotropy);
    // The pixels go in before Apply, which has to see the finished data.
    texture->SetPixelData(std::span<const uint8_t>(rgba));
    texture->Apply(true, false);
    return texture;
}

std::unique_ptr<Material> RenderResources::ParseMaterial(std::string_view json, std::string_view fallbackName,
                                                         std::string& error, const Resources* textures)
{
    error.clear();
    // The last argument turns exceptions off, so malformed text yields a discarded value that the
    // next test catches.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        error = "$: a material description must be a JSON object";
        return nullptr;
    }
    // Problems up to the shader lookup return at once, because no material can be built without a
    // shader. Later ones are collected, so the author of a file sees them together.
    const auto shaderName = root.find("shader");
    if (shaderName == root.end() || !shaderName->is_string())
    {
        error = "$.shader: a material needs a shader name";
        return nullptr;
    }
    const std::shared_ptr<const Shader> shader = ShaderLibrary::Find(shaderName->get<std::string>());
    if (!shader)
    {
        error = "$.shader: shader '" + shaderName->get<std::string>() + "' not found";
        return nullptr;
    }
    std::string name(fallbackName);
    if (const auto given = root.find("name"); given != root.end())
    {
        if (given->is_string() && !given->get<std::string>().empty())
        {
            name = given->get<std::string>();
        }
        else
        {
            // The fallback name stays in place so that parsing can go on, but the recorded problem
            // still makes the result null.
            AddProblem(error, "$.name", "must be a non-empty string");
        }
    }
    auto material = std::make_unique<Material>(shader, name);
    if (const auto queue = root.find("renderQueue"); queue != root.end())
    {
        // A number written as 2000.0 is refused, since the parser stores it as a float and not as
        // an integer.
        if (queue->is_number_integer() && queue->get<int64_t>() >= Material::QueueFromShader &&
            queue->get<int64_t>() <= Material::MaxRenderQueue)
        {
            material->SetRenderQueue(queue->get<int32_t>());
        }
        else
        {
            AddProblem(error, "$.renderQueue", "the render queue must be a whole number -1..5000");
        }
    }
    if (const auto instancing = root.find("instancing"); instancing != root.end())
    {
        if (instancing->is_boolean())
        {
            material->SetInstancingEnabled(instancing->get<bool>());
        }
        else
        {
            AddProblem(error, "$.instancing", "must be true or false");
        }
    }
    // Walks one optional group of properties. A missing group is fine, one of the wrong type is a
    // single problem, and a bad entry does not stop the ones after it. The path passed on, such as
    // "$.floats.Glow", names the entry in messages.
    const auto eachEntry = [&](const char* key, auto&& apply)
    {
        const auto group = root.find(key);
        if (group == root.end())
        {
            return;
        }
        if (!group->is_object())
        {
            AddProblem(error, std::string("$.") + key, "must be an object");
            return;
        }
        for (const auto& [property, value] : group->items())
        {
            const std::string path = std::string("$.") + key + "." + property;
            if (property.empty())
            {
                AddProblem(error, path, "a property needs a name");
                continue;
            }
            apply(ShaderProperty::ToId(property), value, path);
        }
    };
    eachEntry("floats",
              [&](int32_t id, const Json& value, const std::string& path)
              {
                  if (JsonRecords::FitsFloat(value))
                  {
                      material->SetFloat(id, value.get<float>());
                  }
                  else
                  {
                      AddProblem(error, path, JsonRecords::FloatProblem(value, NotANumber));
                  }
              });
    const auto readVector = [&](bool colour)
    {
        // The returned lambda outlives this call, so it copies colour, which is a parameter here.
        // The other captures refer to locals of ParseMaterial, which are still alive when
        // eachEntry runs it.
        return [&, colour](int32_t id, const Json& value, const std::string& path)
        {
            Vector4 v;
            std::string problem;
            if (!ReadFour(value, v, problem))
            {
                AddProblem(error, path, problem);
                return;
            }
            if (colour)
            {
                material->SetColor(id, Color(v.x, v.y, v.z, v.w));
            }
            else
            {
                material->SetVector(id, v);
            }
        };
    };
    eachEntry("colors", readVector(true));
    eachEntry("vectors", readVector(false));
    eachEntry("textures",
              [&](int32_t id, const Json& value, const std::string& path)
              {
                  if (!value.is_string())
                  {
                      AddProblem(error, path, "must be a texture resource path");
                      return;
                  }
                  // Textures come from the given resources when there are some, so a material and
                  // its textures share a root; otherwise the default resources serve. The cache
                  // owns the texture, not the material.
                  Texture2D* texture = textures != nullptr ? LoadTexture(*textures, value.get<std::string>())
                                                           : LoadTexture(value.get<std::string>());
                  if (texture == nullptr)
                  {
                      AddProblem(error, path, "texture '" + value.get<std::string>() + "' not found");
                      return;
                  }
                  material->SetTexture(id, texture);
              });
    if (const auto keywords = root.find("keywords"); keywords != root.end())
    {
        if (!keywords->is_array())
        {
            AddProblem(error, "$.keywords", "must be an array of strings");
        }
        else
        {
            // The index goes into the message, so a bad third entry is reported as
            // "$.keywords[2]".
            for (std::size_t i = 0; i < keywords->size(); ++i)
            {
                const Json& keyword = (*keywords)[i];
                if (keyword.is_string() && !keyword.get<std::string>().empty())
                {
                    material->EnableKeyword(keyword.get<std::string>());
                }
                else
                {
                    AddProblem(error, "$.keywords[" + std::to_string(i) + "]", "must be a non-empty string");
                }
            }
        }
    }
    if (const auto tags = root.find("tags"); tags != root.end())
    {
        if (!tags->is_object())
        {
            AddProblem(error, "$.tags", "must be an object of strings");
        }
        else
        {
            for (const auto& [tag, value] : tags->items())
            {
                if (value.is_string())
                {
                    material->SetTag(tag, value.get<std::string>());
                }
                else
                {
                    AddProblem(error, "$.tags." + tag, "must be a string");
                }
            }
        }
    }
    // One problem anywhere discards the whole material, so callers do not get a half-filled one.
    // Textures loaded on the way stay in the cache.
    if (!error.empty())
    {
        return nullptr;
    }
    return material;
}

Texture2D* RenderResources::LoadTexture(std::string_view path, const TextureImport& import)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    // With no default resources the answer is null and nothing is cached, so a call made after
    // they are set can still succeed.
    return resources ? LoadTexture(*resources, path, import) : nullptr;
}

Texture2D* RenderResources::LoadTexture(const Resources& resources, std::string_view path,
                                        const TextureImport& import)
{
    Cache& cache = TheCache();
    const std::string key = CacheKey(resources, path);
    if (const auto found = cache.textures.find(key); found != cache.textures.end())
    {
        // A remembered failure returns null here without reading the file or warning again. The
        // import settings are not part of the key, so those of the first load stay in effect until
        // UnloadAll.
        return found->second.get();
    }
    const std::array<std::string_view, 1> extensions{TextureExtension};
    const std::optional<std::filesystem::path> file = resources.TryResolve(path, extensions);
    std::unique_ptr<Texture2D> texture;
    // A path that resolves to no file skips this block and is cached as null with no warning; the
    // log is for files that exist but cannot be used.
    if (file)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        if (Resources::ReadFile(*file, MaxTextureFileBytes, bytes, error))
        {
            texture = DecodePng(bytes, import, std::string(Resources::LastSegment(path)), error);
        }
        if (!texture)
        {
            Log::Warning("[Render] texture '" + std::string(path) + "' is unreadable: " + error);
        }
    }
    // The plain pointer is taken before the move below, which leaves the local unique_ptr empty.
    Texture2D* result = texture.get();
    cache.textures.emplace(key, std::move(texture));
    return result;
}

Material* RenderResources::LoadMaterial(std::string_view path)
{
    const std::shared_ptr<const Resources> resources = Resources::Default();
    return resources ? LoadMaterial(*resources, path) : nullptr;
}

Material* RenderResources::LoadMaterial(const Resources& resources, std::string_view path)
{
    Cache& cache = TheCache();
    const std::string key = CacheKey(resources, path);
    if (const auto found = cache.materials.find(key); found != cache.materials.end())
    {
        return found->second.get();
    }
    std::unique_ptr<Material> material;
    const std::array<std::string_view, 1> extensions{MaterialExtension};
    // This resolve just tells a missing file, which stays silent, from one that fails to load or
    // parse, which is logged.
    if (resources.TryResolve(path, extensions))
    {
        std::string error;
        const std::shared_ptr<const TextResource> text =
            resources.LoadText(path, MaxMaterialFileBytes, error);
        if (text)
        {
            // The same resources are passed on, so texture paths in the file are looked up under
            // the material's own root. A texture that cannot be loaded makes the material fail
            // too, and that null is cached.
            material = ParseMaterial(text->Text(), Resources::LastSegment(path), error, &resources);
        }
        if (!material)
        {
            Log::Warning("[Render] material '" + std::string(path) + "' is invalid: " + error);
        }
    }
    Material* result = material.get();
    cache.materials.emplace(key, std::move(material));
    return result;
}

// Ends the life of the cached objects: plain pointers from the Load methods dangle afterwards,
// while a RenderRef reads as null. Remembered failures go as well, so the next load tries the file
// again.
void RenderResources::UnloadAll()
{
    Cache& cache = TheCache();
    cache.materials.clear();
    cache.textures.clear();
}

} // namespace Duskvane::Platform
