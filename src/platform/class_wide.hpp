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

#include "platform/handle.hpp"

namespace velmar {

class ClassWideFields {
public:
    template <class T>
    static bool Register(Ref<T>& field) {
        Add([&field] { field.Reset(); },
            [&field](const HandleTable& table) {
                if (table.Issued(field.GetHandle())) field.Reset();
            });
        return true;
    }
    template <class T>
    static bool Register(T& field, T initial) {
        Add([&field, initial] { field = initial; }, {});
        return true;
    }

    // The engine calls these when it is created and when it goes.
    static void ResetAll();
    static void ForgetObjectsOf(const HandleTable& table);

private:
    static void Add(std::function<void()> reset, std::function<void(const HandleTable&)> forget);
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
