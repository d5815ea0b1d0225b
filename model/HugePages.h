#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MiB pages inside a large block not yet touched with transparent
// huge pages (Linux): faulting in fresh memory 4 KiB at a time costs more than decoding or encoding a large
// picture in it. Does nothing for a small block, elsewhere, or when the system declines.
void adviseHugePages(void* data, std::size_t bytes);
