/*
 * Keeps one process-wide list of callbacks per registered field and walks it in registration order
 * to reset, forget or snapshot them all.
 */
#include "platform/class_wide.hpp"

#include <vector>

namespace velmar {
namespace {

struct Entry {
    std::function<void()> reset;
    std::function<void(const HandleTable&)> forget;
    std::function<std::function<void()>()> save;
};

// The list of registered fields (code, filled while the program starts), not game state.
std::vector<Entry>& Entries() {
    // Built on first call, so a field registering from another source file's static initialiser
    // never meets an unconstructed vector.
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void ClassWideFields::Add(std::function<void()> reset, std::function<void(const HandleTable&)> forget,
                          std::function<std::function<void()>()> save) {
    Entries().push_back({std::move(reset), std::move(forget), std::move(save)});
}

ClassWideFields::Saved ClassWideFields::Save() {
    Saved saved;
    for (const Entry& e : Entries()) saved.m_Restore.push_back(e.save());
    return saved;
}

void ClassWideFields::Saved::Restore() {
    for (const std::function<void()>& restore : m_Restore) restore();
    // Dropping the closures makes a second call do nothing.
    m_Restore.clear();
}

void ClassWideFields::ResetAll() {
    for (const Entry& e : Entries()) e.reset();
}

void ClassWideFields::ForgetObjectsOf(const HandleTable& table) {
    for (const Entry& e : Entries()) {
        // Plain values register an empty forget, and calling an empty std::function throws.
        if (e.forget) e.forget(table);
    }
}

}  // namespace velmar
