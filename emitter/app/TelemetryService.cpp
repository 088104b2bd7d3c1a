/*
 * Turns each input line into one record per schema and hands those records to the client. Emit
 * picks the schemas. emitSingleSchema asks the generator factory for that schema's generator and
 * sends the record it makes. NewTelemetryService wires the real client to a generator factory
 * built over the shared application session.
 */
#include "app/TelemetryService.hpp"

#include <array>
#include <utility>

#include "app/MetricsClientSetup.hpp"
#include "host/SessionDefaults.hpp"
#include "records/RecordGeneratorFactory.hpp"

namespace metrovane {

TelemetryService::TelemetryService(std::unique_ptr<ITelemetryClient> client,
                                   std::unique_ptr<IRecordGeneratorFactory> factory)
    : tmkClient(std::move(client)), recordGeneratorFactory(std::move(factory)) {}

tallymark::Result<void> TelemetryService::Emit(std::string_view line) {
    // A plain text search: the line is not parsed to choose its schemas.
    if (line.find("component_name") == std::string_view::npos) {
        return emitSingleSchema(line, kEngagementSchema);
    }
    // A performance line therefore sends two records and an engagement line one: 2,000 lines split
    // evenly give 1,000 + 2,000 = 3,000 records.
    static const std::array<std::string, 2> kPerformanceSchemas = {kVoskSchema,
                                                                   kPerformanceOperationalSchema};
    for (const std::string& schema : kPerformanceSchemas) {
        if (auto sent = emitSingleSchema(line, schema); !sent) return sent;
    }
    return {};
}

tallymark::Result<void> TelemetryService::emitSingleSchema(std::string_view line,
                                                           const std::string& schema) {
    auto generator = recordGeneratorFactory->GetRecordGenerator(schema);
    // An unknown schema returns the factory's error and sends nothing.
    if (!generator) return generator.error();
    return tmkClient->EmitRecord(generator.value()->CreateRecord(line));
}

std::unique_ptr<ITelemetryService> NewTelemetryService() {
    auto client = GetTmkClient();
    auto session = InstantiateAppSession();
    return std::make_unique<TelemetryService>(
        std::move(client), std::make_unique<RecordGeneratorFactory>(std::move(session)));
}

}  // namespace metrovane
