#pragma once

// What a reader thread asks of the platform before it reads.

namespace zelvaro::batch {

// Gives the calling thread a table of open files of its own where the
// platform keeps one per process for all its threads (Linux). Each file read
// is an open and a close, and with the table shared, eight readers spend
// much of their time on its lock. The thread's table starts as a copy, so
// what the process had open before the call stays open, and usable, on the
// thread until it ends; what other threads open after it the thread cannot
// use. So: only on a thread that opens and closes what it reads itself and
// ends when its reading does. Whether the thread has a table of its own now
// (a sandbox may refuse one, and ThreadSanitizer's builds take none: the
// shared table serves, only slower).
bool keepFileTableOfItsOwn();

}  // namespace zelvaro::batch
