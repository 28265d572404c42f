#pragma once
// Opening a web address outside the game (the browser, or the app that handles the site), behind one
// interface. An opener takes only http and https addresses whose host it allows; anything else is refused
// with one log line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace velmar {

class UrlOpener : public EngineService {
public:
    // True when the address was handed to the desktop. A refused address or a failed launch writes one log
    // line; so does a launch that fails later (the desktop's opener ending with an error).
    virtual bool Open(std::string_view address) = 0;
};

struct WebAddress {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // lower case
    int port = 0;        // 0 when the address gives none
};

// Checks an address as an opener takes it: "http://" or "https://", a host name (letters, digits, hyphens
// and dots), an optional port, and after that only the characters an address may hold (no whitespace, no
// control characters, no quotes or angle brackets, nothing outside ASCII; "%" followed by two hex digits).
// User names in the address ("https://a@b") are refused, so the host read is the host opened. On refusal
// returns nothing and sets `why`.
std::optional<WebAddress> ParseWebAddress(std::string_view address, std::string& why);

}  // namespace velmar
