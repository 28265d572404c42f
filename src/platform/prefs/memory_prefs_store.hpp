#pragma once
// A preference store that lives only as long as the object: for tests and as the fallback when no file
// can be used.
#include <map>
#include <string>
#include <variant>

#include "platform/prefs/prefs_store.hpp"

namespace velmar {

class MemoryPrefsStore final : public PrefsStore {
public:
    int GetInt(std::string_view key) const override;
    float GetFloat(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;
    std::optional<PrefType> GetType(std::string_view key) const override;

    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

private:
    using Value = std::variant<int, float, std::string>;  // index matches PrefType
    std::map<std::string, Value, std::less<>> m_Values;
};

}  // namespace velmar
