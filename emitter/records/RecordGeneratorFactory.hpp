#pragma once

#include <map>
#include <memory>
#include <string>

#include "records/IRecordGenerator.hpp"
#include "tallymark/AppSession.hpp"

namespace metrovane {

inline constexpr const char* kVoskSchema = "vosk_behavioral_metrics_v3";
inline constexpr const char* kPerformanceOperationalSchema =
    "tarsel_studio_performance_operational_schema";
inline constexpr const char* kEngagementSchema = "tarsel_studio_engagement_metrics";

// Keeps one generator per accepted schema, each with its own builder and counter.
class RecordGeneratorFactory : public IRecordGeneratorFactory {
  public:
    explicit RecordGeneratorFactory(std::shared_ptr<tallymark::AppSession> appSession);

    // An empty schema aborts ("schema name cannot be blank"); a schema outside the accepted
    // names gives "invalid client type passed" and is not remembered.
    tallymark::Result<IRecordGenerator*> GetRecordGenerator(const std::string& schema) override;

  private:
    std::shared_ptr<tallymark::AppSession> AppSession;
    std::map<std::string, std::unique_ptr<IRecordGenerator>> RecordGeneratorMap;
};

}  // namespace metrovane
