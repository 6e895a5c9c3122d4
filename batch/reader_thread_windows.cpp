#include "batch/reader_thread.h"

namespace zelvaro::batch {

// A process's handles are one table for all its threads; none has one of its own.
bool keepFileTableOfItsOwn()
{
    return false;
}

}  // namespace zelvaro::batch
