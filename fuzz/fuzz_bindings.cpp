// bindings.json: a bad file is reported and ignored (the defaults stay); a good one applies. Never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/input/bindings.hpp"
#include "platform/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmar;
    Log::SetEchoToStderr(false);
    Log::Clear();
    BindingTable table = BindingTable::Defaults();
    const BindingTable before = table;
    const bool ok =
        table.ApplyText(std::string_view(reinterpret_cast<const char*>(data), size), "bindings.json");
    // Refused: nothing changed and exactly one line says why.
    if (!ok && (Log::Lines().size() != 1 || table.buttons.size() != before.buttons.size())) std::abort();
    return 0;
}
