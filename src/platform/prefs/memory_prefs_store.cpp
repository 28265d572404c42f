/*
 * Keeps preferences in a map from key to a variant that holds an int, a float or a string. Each
 * setter replaces the whole variant, so the type changes along with the value, and the getters
 * return the default when the key is absent or holds another type. Nothing reaches disk, so only a
 * NaN float makes a write fail.
 */
#include "platform/prefs/memory_prefs_store.hpp"

#include <cmath>

#include "platform/log.hpp"

namespace velmar {

int MemoryPrefsStore::GetInt(std::string_view key) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return 0;
    // get_if gives null when another type is stored, so a float 2.5 read as an int yields 0, not
    // 2.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

float MemoryPrefsStore::GetFloat(std::string_view key) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return 0.0f;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string MemoryPrefsStore::GetString(std::string_view key) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

std::optional<PrefType> MemoryPrefsStore::GetType(std::string_view key) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return std::nullopt;
    return static_cast<PrefType>(it->second.index());
}

bool MemoryPrefsStore::SetInt(std::string_view key, int value) {
    m_Values.insert_or_assign(std::string(key), Value(value));
    return true;
}

bool MemoryPrefsStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Error("Preference \"" + std::string(key) + "\" not stored: the value is not a number");
        return false;
    }
    m_Values.insert_or_assign(std::string(key), Value(value));
    return true;
}

bool MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    m_Values.insert_or_assign(std::string(key), Value(std::string(value)));
    return true;
}

// Deleting an absent key counts as success, since the key is gone either way.
bool MemoryPrefsStore::DeleteKey(std::string_view key) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) m_Values.erase(it);
    return true;
}

bool MemoryPrefsStore::DeleteAll() {
    m_Values.clear();
    return true;
}

}  // namespace velmar
