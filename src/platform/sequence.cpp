/*
 * Holds one process-wide clock snapshot, copied in whole and read by reference.
 */
#include "platform/sequence.hpp"

namespace velmar::detail {
namespace {
SequenceClock g_Clock;
}
const SequenceClock& CurrentSequenceClock() { return g_Clock; }
void SetSequenceClock(const SequenceClock& clock) { g_Clock = clock; }
}  // namespace velmar::detail
