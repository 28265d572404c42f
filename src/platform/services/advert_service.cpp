/*
 * Turns an advert's state into a fixed lower-case word, with "unknown" for a value that matches no
 * enumerator.
 */
#include "platform/services/advert_service.hpp"

namespace velmar {

const char* AdStateName(AdState state) {
    switch (state) {
        case AdState::Unloaded:
            return "unloaded";
        case AdState::Loading:
            return "loading";
        case AdState::Loaded:
            return "loaded";
        case AdState::Showing:
            return "showing";
    }
    return "unknown";
}

}  // namespace velmar
