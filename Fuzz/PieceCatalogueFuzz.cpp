// Feeds arbitrary text to the piece catalogue reader and walks what it accepts the way the
// composition does. A catalogue is never trusted: every input gives a catalogue or none, never an
// exception or a crash.

#include "FuzzInvariant.h"
#include "Presentation/Pieces/PieceParts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace Duskvane::Presentation;
using Duskvane::Fuzz::Broken;

// Results cast to void may be anything; those calls pass as long as they return. The checks that
// end in Broken are the rules proper.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto catalogue = PieceParts::Parse(text);
    if (catalogue == nullptr)
    {
        return 0;
    }
    // The loop below dereferences the list, so a catalogue accepted without one has to be caught
    // first. An empty list is fine and just skips the loop.
    if (catalogue->format != PieceParts::Format || !catalogue->pieces.has_value())
    {
        Broken("an accepted catalogue has the tag and a piece list");
    }
    for (const auto& entry : *catalogue->pieces)
    {
        // An accepted list may hold empty slots, which must be skipped before anything reads
        // through entry.
        if (!entry.has_value())
        {
            continue;
        }
        // Only a non-null answer is required, so two entries that share an id still pass whichever
        // one Find gives.
        if (PieceParts::Find(catalogue.get(), entry->id) == nullptr)
        {
            Broken("every entry's id finds an entry");
        }
        const PieceParts::Part* root = PieceParts::RootPart(*entry);
        if (root != nullptr)
        {
            (void)PieceParts::FirstChild(*entry, root->name);
            (void)PieceParts::Pivot(PieceParts::FindPart(*entry, root->name));
        }
        for (const auto& part : entry->parts)
        {
            if (part.has_value())
            {
                (void)PieceParts::Lod1Name(part->lod1Mesh, entry->id + "." + part->name + ".lod1");
                (void)PieceParts::ToVector(part->pivot);
            }
        }
        const PieceParts::Anchor* anchor = nullptr;
        // Returning false is a valid answer; only true together with a null anchor breaks the
        // rule.
        if (PieceParts::TryGetAnchor(*entry, "muzzle", anchor) && anchor == nullptr)
        {
            Broken("a found anchor is given");
        }
        if (PieceParts::HasLod1(&*entry))
        {
            const std::string name = PieceParts::Lod1Name(entry->lod1->mesh, entry->id + ".lod1");
            // An empty path is exempt, since its length is 0 and any non-empty name would count as
            // longer.
            if (!entry->lod1->mesh.empty() && name.size() > entry->lod1->mesh.size())
            {
                Broken("normalising a far-mesh path never lengthens it");
            }
        }
        (void)PieceParts::HasAo(&*entry);
    }
    return 0;
}
