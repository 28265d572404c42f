/*
 * Gives enum values their names, keeps the handlers of the received event, and escapes text for
 * output. Add stores a handler under a new key and returns a subscription that removes that key
 * when reset; Raise calls the handlers in the order they were added. Subscriptions hold the list
 * only weakly, so they may outlive it.
 */
#include "platform/services/notification_service.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmar {
namespace {
// Indexed by enum value. These words are also saved in the schedule file, so renaming one makes
// Load reject files that use it.
constexpr std::array<std::string_view, 4> kImportanceNames = {"None", "Low", "Default", "High"};
constexpr std::array<std::string_view, 4> kStatusNames = {"Unavailable", "Unknown", "Scheduled", "Delivered"};
}  // namespace

std::span<const std::string_view> EnumNames(NotificationImportance) { return kImportanceNames; }
std::span<const std::string_view> EnumNames(NotificationStatus) { return kStatusNames; }

const char* NotificationStatusName(NotificationStatus status) {
    // data() can serve as a C string only because the table holds whole literals.
    return kStatusNames[static_cast<size_t>(status)].data();
}

NotificationSubscription::NotificationSubscription(NotificationSubscription&& other) noexcept
    : m_Unsubscribe(std::move(other.m_Unsubscribe)) {
    // A moved-from std::function has an unspecified value, so it is cleared to keep two
    // subscriptions from removing the same handler.
    other.m_Unsubscribe = nullptr;
}

NotificationSubscription& NotificationSubscription::operator=(NotificationSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        m_Unsubscribe = std::move(other.m_Unsubscribe);
        other.m_Unsubscribe = nullptr;
    }
    return *this;
}

void NotificationSubscription::Reset() {
    // Emptying the member before the call means a repeated or nested Reset does nothing.
    std::function<void()> unsubscribe = std::move(m_Unsubscribe);
    m_Unsubscribe = nullptr;
    if (unsubscribe) unsubscribe();
}

ReceivedHandlers::ReceivedHandlers() : m_List(std::make_shared<List>()) {}

NotificationSubscription ReceivedHandlers::Add(ReceivedHandler handler) {
    // Keys are not reused, so an old subscription cannot remove a newer handler.
    const uint64_t key = m_List->nextKey++;
    m_List->entries.push_back({key, std::make_shared<ReceivedHandler>(std::move(handler))});
    std::weak_ptr<List> list = m_List;
    return NotificationSubscription([list, key] {
        if (auto l = list.lock()) std::erase_if(l->entries, [key](const Entry& e) { return e.key == key; });
    });
}

void ReceivedHandlers::Raise(const ReceivedNotification& received) const {
    // A copy: handlers may change the list; one removed during the event is not called after its removal.
    const std::vector<Entry> entries = m_List->entries;
    for (const Entry& entry : entries) {
        // A handler added during the event is not in the copy and waits for the next one.
        const bool stillThere = std::any_of(m_List->entries.begin(), m_List->entries.end(),
                                            [&](const Entry& e) { return e.key == entry.key; });
        if (stillThere && *entry.handler) (*entry.handler)(received);
    }
}

size_t ReceivedHandlers::Count() const { return m_List->entries.size(); }

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        // The C1 controls (U+0080..U+009F, two bytes in UTF-8) include a terminal's one-byte escape.
        if (c == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", next);
                out += hex;
                ++i;
                continue;
            }
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                // Doubling the backslash keeps a typed \n distinct from an escaped line break.
                out += "\\\\";
                break;
            default:
                // Bytes from 0x80 up pass through, so other UTF-8 text stays readable.
                if (c < 0x20 || c == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

}  // namespace velmar
