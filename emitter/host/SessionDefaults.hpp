#pragma once

#include <functional>
#include <memory>

#include "tallymark/AppSession.hpp"
#include "tallymark/AppSessionBuilder.hpp"

namespace metrovane {

// Where InstantiateAppSession gets its builder; NewAppSessionBuilder unless replaced.
std::function<tallymark::AppSessionBuilder()>& appSessionBuilderFactory();

// The one session every record of the process shares, with its fixed device fields.
std::shared_ptr<tallymark::AppSession> InstantiateAppSession();

}  // namespace metrovane
