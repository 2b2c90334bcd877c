#pragma once
// A piece of test evidence for a build: which test, its outcome and where its artefacts are.
// Shares the manifest contracts with the gift; the game itself never creates, reads or writes one.

#include <string>
#include <vector>

namespace Duskvane
{

struct EvidenceRecordData
{
    std::string kind = "EvidenceRecord";
    std::string schema_version = "1.0.0";
    std::string test_id;
    std::string status = "NOT_RUN";
    std::string evidence_type = "automated";
    std::string commit;
    std::string build_sha256;
    std::string device;
    std::string runtime_version;
    std::string observed_at;
    std::vector<std::string> artifact_paths;
    std::string notes;
};

} // namespace Duskvane
