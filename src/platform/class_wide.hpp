#pragma once
// Fields shared by every instance of a game class: the instance a component publishes for others to reach
// (a weak handle), or a flag the game's rules give a starting value. Each engine gives them their starting
// values when it is created, and forgets the instances among its own objects when it goes, so a run never
// sees what an earlier run in the same process left behind.
//
//   Ref<LevelTimer> LevelTimer::levelTime;
//   VELMAR_CLASS_WIDE_FIELD(LevelTimer::levelTime);         // null at the start of every run
//   bool TimeManager::start = true;
//   VELMAR_CLASS_WIDE_VALUE(TimeManager::start, true);      // true at the start of every run
#include <functional>
#include <vector>

#include "platform/handle.hpp"

namespace velmar {

class ClassWideFields {
public:
    template <class T>
    static bool Register(Ref<T>& field) {
        Add([&field] { field.Reset(); },
            [&field](const HandleTable& table) {
                if (table.Issued(field.GetHandle())) field.Reset();
            },
            [&field] { return std::function<void()>([&field, value = field] { field = value; }); });
        return true;
    }
    template <class T>
    static bool Register(T& field, T initial) {
        Add([&field, initial] { field = initial; }, {},
            [&field] { return std::function<void()>([&field, value = field] { field = value; }); });
        return true;
    }

    // The engine calls these when it is created and when it goes.
    static void ResetAll();
    static void ForgetObjectsOf(const HandleTable& table);

    // Every field's value, to be put back after another engine ran in between (a run re-simulated while the
    // game's own run waits): that engine starts from the starting values and leaves its own behind.
    class Saved {
    public:
        // Puts the values back (once).
        void Restore();

    private:
        friend class ClassWideFields;
        std::vector<std::function<void()>> m_Restore;
    };
    static Saved Save();

    // Keeps the fields' values for its scope.
    class Keep {
    public:
        Keep() : m_Saved(Save()) {}
        ~Keep() { m_Saved.Restore(); }
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;

    private:
        Saved m_Saved;
    };

private:
    static void Add(std::function<void()> reset, std::function<void(const HandleTable&)> forget,
                    std::function<std::function<void()>()> save);
};

}  // namespace velmar

#define VELMAR_CLASS_WIDE_CONCAT_(a, b) a##b
#define VELMAR_CLASS_WIDE_NAME_(line) VELMAR_CLASS_WIDE_CONCAT_(velmar_class_wide_, line)
#define VELMAR_CLASS_WIDE_FIELD(field)                              \
    namespace {                                                     \
    [[maybe_unused]] const bool VELMAR_CLASS_WIDE_NAME_(__LINE__) = \
        ::velmar::ClassWideFields::Register(field);                 \
    }
#define VELMAR_CLASS_WIDE_VALUE(field, initial)                     \
    namespace {                                                     \
    [[maybe_unused]] const bool VELMAR_CLASS_WIDE_NAME_(__LINE__) = \
        ::velmar::ClassWideFields::Register(field, initial);        \
    }
