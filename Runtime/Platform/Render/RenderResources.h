#pragma once
// The engine-side loads of packed resources: textures from PNG files and materials from small
// description files, on top of the byte and text access of Resources. Loaded objects belong to
// this cache and live until UnloadAll(): the program never destroys what it loaded, and a
// second load of the same path answers the same object. Shaders are found through
// ShaderLibrary. Main thread only.

#include "Platform/Render/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Duskvane::Platform
{

class Material;
class Resources;

// How a decoded image becomes a texture.
struct TextureImport
{
    // Texels are not sRGB-encoded (data textures, normal maps).
    bool Linear = false;
    bool MipChain = true;
    TextureWrap Wrap = TextureWrap::Repeat;
    Platform::TextureFilter Filter = Platform::TextureFilter::Bilinear;
    int32_t Anisotropy = 1;
};

class RenderResources
{
public:
    static constexpr std::string_view TextureExtension = ".png";
    static constexpr std::string_view MaterialExtension = ".json";
    // The largest files the loads read; a larger one is unreadable. Far above any packed texture
    // or description, far below what a bad file could make the decoder hold.
    static constexpr std::size_t MaxTextureFileBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t MaxMaterialFileBytes = 1024u * 1024u;

    // --- Decoding (no resource look-up) -------------------------------------------------------
    // An 8-bit RGBA texture from PNG bytes (any PNG colour type or depth is converted), rows
    // turned so that the PNG's bottom row is texture row 0, mips built, applied and still
    // readable. Null with the reason in `error` for bytes that are not a readable PNG, an image
    // larger than Texture2D::MaxSize, or bytes too few for the image their header declares
    // (refused before any pixel memory is taken).
    static std::unique_ptr<Texture2D> DecodePng(std::span<const uint8_t> bytes, const TextureImport& import,
                                                std::string name, std::string& error);

    // A material from a description:
    //   { "shader": "Duskvane/PassthroughMask", "name": "...", "renderQueue": 2495,
    //     "instancing": true, "floats": { "_ZTest": 4 }, "colors": { "_BaseColor": [1, 1, 1, 1] },
    //     "vectors": { ... }, "textures": { "_BaseMap": "World/dive_pano" },
    //     "keywords": [ "..." ], "tags": { "RenderType": "Opaque" } }
    // Only "shader" is required; it must name a shader ShaderLibrary finds. Numbers must fit a
    // float. Textures are loaded
    // through LoadTexture from `textures` (Resources::Default() for null); a missing one is an
    // error. Null with every problem in `error`.
    static std::unique_ptr<Material> ParseMaterial(std::string_view json, std::string_view fallbackName,
                                                   std::string& error, const Resources* textures = nullptr);

    // --- Loads by resource path (Resources::Default() unless given) -----------------------------
    // The texture at <path>.png, or null when there is none; an unreadable file (one larger than
    // MaxTextureFileBytes included) is logged once as a warning "[Render] texture '<path>' is
    // unreadable: ...".
    static Texture2D* LoadTexture(std::string_view path, const TextureImport& import = {});
    static Texture2D* LoadTexture(const Resources& resources, std::string_view path,
                                  const TextureImport& import = {});
    // The material described at <path>.json, or null; an invalid description is logged once as a
    // warning "[Render] material '<path>' is invalid: ...". Its name is the description's, else
    // the path's last segment.
    static Material* LoadMaterial(std::string_view path);
    static Material* LoadMaterial(const Resources& resources, std::string_view path);

    // Destroys everything loaded (tests).
    static void UnloadAll();
};

} // namespace Duskvane::Platform
