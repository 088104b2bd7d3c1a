/*
 * real() wires in the tallymark builder functions, and builderFactories() returns one static copy,
 * built on first use, which tests may overwrite.
 */
#include "BuilderFactories.hpp"

namespace metrovane {

BuilderFactories BuilderFactories::real() {
    return BuilderFactories{.newAppSessionBuilder = tallymark::NewAppSessionBuilder,
                            .newClientBuilder = tallymark::NewClientBuilder};
}

BuilderFactories& builderFactories() {
    static BuilderFactories factories = BuilderFactories::real();
    return factories;
}

}  // namespace metrovane
