#include "records/VoskRecordGenerator.hpp"

#include <string>

#include "host/HostFacts.hpp"
#include "host/ProcessorBrand.hpp"

namespace metrovane {

void VoskRecordGenerator::addHostFacts(tallymark::Payload& payload) const {
    payload["os_name"] = std::string("linux");
    payload["os_codename"] = GetOSCodename();
    payload["os_version_number"] = cachedOSVersion();
    // "cpu_name" is the fixed architecture name; the brand string goes under "architecture".
    payload["cpu_name"] = std::string("amd64");
    payload["architecture"] = processorBrand();
    payload["customer_type"] = GetCustomerType();
}

}  // namespace metrovane
