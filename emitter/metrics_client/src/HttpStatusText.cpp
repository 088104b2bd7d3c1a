/*
 * Builds the status text of an HTTP response from its received status line and numeric code,
 * falling back to a small table of standard reason phrases.
 */
#include "HttpStatusText.hpp"

#include <map>

namespace tallymark {
namespace {

std::string_view standardReasonPhrase(long code) {
    static const std::map<long, std::string_view> kPhrases = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Request Entity Too Large"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    const auto found = kPhrases.find(code);
    // Codes not in the table give an empty phrase.
    return found == kPhrases.end() ? std::string_view{} : found->second;
}

std::string_view trimLineEnd(std::string_view text) {
    // Strips the trailing CR, LF and spaces a received header line carries.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string httpStatusText(std::string_view statusLine, long code) {
    // "HTTP/1.1 201 Created" -> "201 Created"
    std::string_view rest = trimLineEnd(statusLine);
    if (const auto space = rest.find(' '); space != std::string_view::npos) {
        rest.remove_prefix(space + 1);
    } else {
        rest = {};
    }
    const std::string codeText = std::to_string(code);
    // The received text is kept only when it starts with the code and has more than one character
    // after it; for example "HTTP/1.1 204" leaves "204", which fails this and becomes "204 No
    // Content", while a bare code missing from the table, such as 299, comes back as "299".
    if (rest.size() > codeText.size() + 1 && rest.substr(0, codeText.size()) == codeText) {
        return std::string(rest);
    }
    const std::string_view phrase = standardReasonPhrase(code);
    return phrase.empty() ? codeText : codeText + " " + std::string(phrase);
}

}  // namespace tallymark
