/*
 * Adds the engagement schema's fixed host facts: constant OS and CPU names, plus the cached OS
 * version and machine ID.
 */
#include "records/LegacyRecordGenerator.hpp"

#include <string>

#include "host/HostFacts.hpp"

namespace metrovane {

void LegacyRecordGenerator::addHostFacts(tallymark::Payload& payload) const {
    payload["operating_system"] = std::string("linux");
    payload["operating_system_version"] = cachedOSVersion();
    payload["cpu_architecture"] = std::string("amd64");
    payload["vscode_machine_id"] = cachedMachineID();
}

}  // namespace metrovane
