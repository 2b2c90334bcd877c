// Loading an authored UI piece from the packed resources: the resource is read, parsed and let go
// at once, and a missing or broken piece is told in the one warning its caller's fallback names.

#include "UI/DvmsMesh.h"

#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

#include <initializer_list>
#include <string>

namespace Duskvane::UI
{

namespace
{

void Warn(std::initializer_list<std::string_view> parts)
{
    std::string line = "[Duskvane.UI] ";
    for (const std::string_view part : parts)
    {
        line += part;
    }
    Platform::Log::Warning(line);
}

} // namespace

std::shared_ptr<const DvmsMesh> DvmsMesh::LoadPiece(std::string_view resourcePath, std::string_view consequence)
{
    std::shared_ptr<const Platform::TextResource> resource = Platform::Resources::Default()->LoadText(resourcePath);
    if (resource == nullptr)
    {
        Warn({"Resources/", resourcePath, ".bytes not found; ", consequence, "."});
        return nullptr;
    }
    std::shared_ptr<const DvmsMesh> mesh;
    std::string error;
    const bool parsed = TryParse(resource->Bytes(), mesh, error);
    Platform::Resources::Release(resource);
    if (!parsed)
    {
        Warn({resourcePath, " is invalid (", error, "); ", consequence, "."});
        return nullptr;
    }
    return mesh;
}

} // namespace Duskvane::UI
