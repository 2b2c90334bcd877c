/*
 * Maps the keys of a figure manifest to record fields and turns manifest text into a read-only
 * shared record. ParseManifest hands the text to the JSON reader, for which the JsonFields
 * overloads name the keys, then checks that the result is usable before sharing it.
 */
#include "Platform/Services/JsonRecords.h"
#include "Presentation/Pieces/RiggedFigure.h"

namespace Duskvane::Presentation
{

template <class Fields>
void JsonFields(Fields& fields, RiggedFigure::Textures& record)
{
    fields("teal", record.teal);
    fields("rust", record.rust);
    fields("normal", record.normal);
    fields("mask", record.mask);
}

template <class Fields>
void JsonFields(Fields& fields, RiggedFigure::ClipInfo& record)
{
    fields("name", record.name);
    fields("resource", record.resource);
    fields("loop", record.loop);
    fields("travelMmPerSecond", record.travelMmPerSecond);
}

template <class Fields>
void JsonFields(Fields& fields, RiggedFigure::Manifest& record)
{
    fields("format", record.format);
    fields("id", record.id);
    fields("model", record.model);
    fields("forward", record.forward);
    fields("heightMm", record.heightMm);
    fields("handBone", record.handBone);
    fields("socketTip", record.socketTip);
    fields("textures", record.textures);
    fields("clips", record.clips);
}

std::shared_ptr<const RiggedFigure::Manifest> RiggedFigure::ParseManifest(std::string_view json, std::string& error,
                                                                          bool& wrongFormat)
{
    wrongFormat = false;
    auto manifest = std::make_shared<Manifest>();
    if (!Platform::JsonRecords::TryParse(json, *manifest, error))
    {
        return nullptr;
    }
    // Valid JSON can still be refused here; wrongFormat separates that case from a parse error.
    // The clip test counts elements, so "clips": [null] passes and BuildGraph skips the null entry
    // later.
    if (manifest->format != ManifestFormat || manifest->model.empty() || manifest->clips.empty())
    {
        wrongFormat = true;
        error = "manifest is not duskvane-rigged/1";
        return nullptr;
    }
    return manifest;
}

} // namespace Duskvane::Presentation
