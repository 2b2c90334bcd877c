// Loading an authored UI piece from the packed resources: the resource is read, parsed and let go
// at once, and a missing or broken piece is told in the one warning its caller's fallback names.

#include "UI/DvmsMesh.h"

#include "Platform/Services/Log.h"
#include "Platform/Services/Resources.h"

namespace Duskvane::UI
{

std::shared_ptr<const DvmsMesh> DvmsMesh::LoadPiece(std::string_view resourcePath, std::string_view consequence)
{
    std::shared_ptr<const Platform::TextResource> resource = Platform::Resources::Default()->LoadText(resourcePath);
    if (resource == nullptr)
    {
        std::string line = "[Duskvane.UI] Resources/";
        line += resourcePath;
        line += ".bytes not found; ";
        line += consequence;
        line += ".";
        Platform::Log::Warning(line);
        return nullptr;
    }
    std::shared_ptr<const DvmsMesh> mesh;
    std::string error;
    const bool parsed = TryParse(resource->Bytes(), mesh, error);
    Platform::Resources::Release(resource);
    if (!parsed)
    {
        std::string line = "[Duskvane.UI] ";
        line += resourcePath;
        line += " is invalid (";
        line += error;
        line += "); ";
        line += consequence;
        line += ".";
        Platform::Log::Warning(line);
        return nullptr;
    }
    return mesh;
}

} // namespace Duskvane::UI
