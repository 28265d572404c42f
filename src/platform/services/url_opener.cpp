/*
 * Checks a web address in one pass over its characters, then takes it apart from left to right:
 * scheme, host, optional port. Because the character pass comes first, the later steps see only
 * printable ASCII without spaces. The first rule broken sets `why` and ends the check with no
 * result. Path, query and fragment get only the character check and are not part of what is
 * returned.
 */
#include "platform/services/url_opener.hpp"

#include <cctype>

namespace velmar {
namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The unreserved and reserved characters of an address; "%" is checked apart.
bool IsAddressCharacter(char c) {
    if (IsAsciiAlpha(c) || IsAsciiDigit(c)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// tolower is undefined for negative values and char may be signed, hence the cast through unsigned
// char.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Dot-separated labels of letters, digits and inner hyphens, 1 to 63 characters each, 253 in all.
bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    // "<=" lets a trailing dot show up as an empty last label: in "a." the second round starts at
    // 2, the size, and refuses it. After a last label that passes, start is size + 1 and the loop
    // ends.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '-') return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<WebAddress> ParseWebAddress(std::string_view address, std::string& why) {
    if (address.empty()) {
        why = "the address is empty";
        return std::nullopt;
    }
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, a byte from 0x80 up would be negative and be
        // reported as a control character.
        if (u < 0x20 || u == 0x7f) {
            why = "it holds a control character";
            return std::nullopt;
        }
        if (c == ' ') {
            why = "it holds a space";
            return std::nullopt;
        }
        if (c == '%') {
            // A "%4" at the very end fails on the length before its digits are read. The index
            // does not skip the two digits; the next rounds accept them as ordinary characters.
            if (i + 2 >= address.size() || !IsHexDigit(address[i + 1]) || !IsHexDigit(address[i + 2])) {
                why = "a \"%\" is not followed by two hex digits";
                return std::nullopt;
            }
            continue;
        }
        if (!IsAddressCharacter(c)) {
            why = u >= 0x80 ? "it holds a character outside ASCII" : std::string("it holds the character '") + c + "'";
            return std::nullopt;
        }
    }
    const size_t colon = address.find(':');
    WebAddress out;
    // Without a colon the scheme is empty and refused just below, so after that check `colon` is a
    // real position.
    out.scheme = Lower(address.substr(0, colon == std::string_view::npos ? 0 : colon));
    if (out.scheme != "http" && out.scheme != "https") {
        why = "only http and https addresses are opened";
        return std::nullopt;
    }
    if (address.substr(colon + 1, 2) != "//") {
        why = "the address has no host";
        return std::nullopt;
    }
    const std::string_view rest = address.substr(colon + 3);
    // The authority ends at the first "/", "?" or "#", so an "@" in the path is not taken for a
    // user name.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        why = "the address names a user";
        return std::nullopt;
    }
    std::string_view host = authority;
    // The first colon splits host from port; a second one, as in "a:1:2", lands in the port and
    // fails as a non-digit.
    if (const size_t portAt = authority.find(':'); portAt != std::string_view::npos) {
        host = authority.substr(0, portAt);
        const std::string_view port = authority.substr(portAt + 1);
        int value = 0;
        for (char c : port) {
            // Stops before the number can overflow: 6553 is 65535 / 10, so one more digit gives at
            // most 65539, which the range check below handles. "65536" is refused there, "655350"
            // here.
            if (!IsAsciiDigit(c) || value > 6553) {
                value = -1;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (port.empty() || value < 1 || value > 65535) {
            why = "the port is not a number from 1 to 65535";
            return std::nullopt;
        }
        out.port = value;
    }
    if (host.empty()) {
        why = "the address has no host";
        return std::nullopt;
    }
    if (!IsHostName(host)) {
        why = "the host is not a host name";
        return std::nullopt;
    }
    out.host = Lower(host);
    return out;
}

}  // namespace velmar
