#include <sched.h>

#include "batch/reader_thread.h"

#if defined(__SANITIZE_THREAD__)
#define ZELVARO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELVARO_THREAD_SANITIZER 1
#endif
#endif

namespace zelvaro::batch {

bool keepFileTableOfItsOwn()
{
#ifdef ZELVARO_THREAD_SANITIZER
    // ThreadSanitizer takes a descriptor's number for one file across the
    // process: two readers' own files of the same number would look like
    // one file closed under the other's read. Its builds share the table.
    return false;
#else
    return ::unshare(CLONE_FILES) == 0;
#endif
}

}  // namespace zelvaro::batch
