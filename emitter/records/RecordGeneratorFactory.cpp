/*
 * Creates and caches one record generator per schema name. Each new generator gets a builder
 * stamped with the shared app session, schema version 0, the current time in milliseconds and the
 * schema name. The two performance schemas use the same generator class, but each gets its own
 * instance, counter and timestamp.
 */
#include "records/RecordGeneratorFactory.hpp"

#include <utility>

#include "records/LegacyRecordGenerator.hpp"
#include "records/TallymarkRecordBuilder.hpp"
#include "records/VoskRecordGenerator.hpp"
#include "tallymark/Precondition.hpp"
#include "tallymark/RecordBuilder.hpp"
#include "tallymark/UnixClock.hpp"

namespace metrovane {

RecordGeneratorFactory::RecordGeneratorFactory(std::shared_ptr<tallymark::AppSession> appSession)
    : AppSession(std::move(appSession)) {}

tallymark::Result<IRecordGenerator*> RecordGeneratorFactory::GetRecordGenerator(
    const std::string& schema) {
    // A cached generator comes back unchanged, so later calls keep its counter and creation time.
    if (const auto found = RecordGeneratorMap.find(schema); found != RecordGeneratorMap.end()) {
        return found->second.get();
    }
    // Every record of a schema carries the time its generator was made.
    tallymark::RecordBuilder builder;
    builder.AppSession = AppSession;
    builder.SchemaVersion = 0;
    builder.CreatedTimestamp = tallymark::unixMillisecondsNow();
    // The check runs before any generator is stored, so an empty name is not put in the map.
    tallymark::requirePrecondition(!schema.empty(), "schema name cannot be blank");
    builder.SchemaName = schema;

    auto recordBuilder = std::make_unique<TallymarkRecordBuilder>(std::move(builder));
    std::unique_ptr<IRecordGenerator> generator;
    if (schema == kVoskSchema || schema == kPerformanceOperationalSchema) {
        generator = std::make_unique<VoskRecordGenerator>(std::move(recordBuilder));
    } else if (schema == kEngagementSchema) {
        generator = std::make_unique<LegacyRecordGenerator>(std::move(recordBuilder));
    } else {
        // This return drops recordBuilder and leaves the map as it was, so an unknown name is
        // refused again on every call.
        return tallymark::Error("invalid client type passed");
    }
    // The pointer is taken before the move. std::map nodes do not move, so it stays valid while
    // the factory owns the entry.
    IRecordGenerator* made = generator.get();
    RecordGeneratorMap.emplace(schema, std::move(generator));
    return made;
}

}  // namespace metrovane
