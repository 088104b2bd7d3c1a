#pragma once

#include <functional>

#include "AppSessionBuilder.hpp"
#include "TallymarkClientBuilder.hpp"

namespace metrovane {

// Where the emitter gets its session and client builders; replaceable so tests can watch
// what is set on them.
struct BuilderFactories {
    std::function<tallymark::AppSessionBuilder()> newAppSessionBuilder;
    std::function<tallymark::TallymarkClientBuilder()> newClientBuilder;

    static BuilderFactories real();
};

// The process's builder factories.
BuilderFactories& builderFactories();

}  // namespace metrovane
