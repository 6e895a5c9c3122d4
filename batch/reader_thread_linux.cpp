#include <sched.h>

#include "batch/reader_thread.h"

namespace zelvaro::batch {

bool keepFileTableOfItsOwn()
{
    return ::unshare(CLONE_FILES) == 0;
}

}  // namespace zelvaro::batch
