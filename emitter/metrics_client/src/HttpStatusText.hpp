#pragma once

#include <string>
#include <string_view>

namespace tallymark {

// The status text of a response: its code, a space and its reason phrase. Taken from the
// status line as received; a status line without a reason phrase gets the standard one.
std::string httpStatusText(std::string_view statusLine, long code);

}  // namespace tallymark
