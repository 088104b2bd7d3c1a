/*
 * GetRecordGenerator keeps one generator per accepted schema name and returns that same one on
 * later requests. It gives an error for an unknown name on every request and stops the process on
 * a blank one. Each generator numbers its records separately.
 */
#include <gtest/gtest.h>

#include "records/RecordGeneratorFactory.hpp"
#include "tallymark/AppSession.hpp"

namespace metrovane {
namespace {

TEST(RecordGeneratorFactory, KeepsOneGeneratorPerAcceptedSchema) {
    RecordGeneratorFactory factory(std::make_shared<tallymark::AppSession>());
    auto vosk = factory.GetRecordGenerator(kVoskSchema);
    auto operational = factory.GetRecordGenerator(kPerformanceOperationalSchema);
    ASSERT_TRUE(vosk && operational);
    // Different schemas get distinct generators.
    EXPECT_NE(vosk.value(), operational.value());
    auto again = factory.GetRecordGenerator(kVoskSchema);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), vosk.value());

    // Each generator numbers its own records from 1.
    EXPECT_EQ(vosk.value()->CreateRecord("{}").SequenceNumber, 1);
    // Numbering advances for any input line, even an empty one.
    EXPECT_EQ(vosk.value()->CreateRecord("").SequenceNumber, 2);
    EXPECT_EQ(operational.value()->CreateRecord("{}").SequenceNumber, 1);
}

TEST(RecordGeneratorFactory, RefusesUnknownSchemasEveryTime) {
    RecordGeneratorFactory factory(std::make_shared<tallymark::AppSession>());
    // A second attempt shows that a refusal is returned again and never turned into a cached
    // generator.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto generator = factory.GetRecordGenerator("vosk_behavioral_metrics_v2");
        ASSERT_FALSE(generator);
        EXPECT_EQ(generator.error().message(), "invalid client type passed");
    }
}

TEST(RecordGeneratorFactoryDeathTest, BlankSchemaIsAProgrammingError) {
    RecordGeneratorFactory factory(std::make_shared<tallymark::AppSession>());
    // EXPECT_DEATH runs the call in a child process and matches the message in its stderr.
    EXPECT_DEATH(static_cast<void>(factory.GetRecordGenerator("")), "schema name cannot be blank");
}

}  // namespace
}  // namespace metrovane
