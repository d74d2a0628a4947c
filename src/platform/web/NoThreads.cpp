// The one call of the C library the page's build lacks without threads.
// The standard library's semaphores wait with it; in a page with one thread
// no other can post while it waits, so a wait that finds nothing posted has
// timed out at once. (The program waits on none there: its sounds decode as
// they are pulled, on the page's thread.)
#include <cerrno>
#include <semaphore.h>
#include <time.h>

extern "C" int sem_timedwait(sem_t* semaphore, const struct timespec* deadline) {
    (void)deadline;
    if (sem_trywait(semaphore) == 0) return 0;
    errno = ETIMEDOUT;
    return -1;
}
