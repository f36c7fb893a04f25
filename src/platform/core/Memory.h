#pragma once

namespace vk {

// Asks the allocator to keep freed memory for reuse instead of returning it
// to the system at once: reading a large address book or call history again
// then reuses the pages of the last read instead of faulting in new ones.
// Called once at start; the process keeps at most what it once used.
void keepFreedMemoryForReuse();

} // namespace vk
