// MutexHolder MUTEX HELD RELEASE: takes the mutex, sets the event HELD, and lets go when the event RELEASE is set.
#include "Communication/win32/Handle.h"

#include <cstdlib>

int main(int count, char** arguments)
{
    if (count != 4)
        return EXIT_FAILURE;

    const win32::UniqueHandle mutex(CreateMutexA(nullptr, FALSE, arguments[1]));
    const win32::UniqueHandle held(OpenEventA(EVENT_MODIFY_STATE, FALSE, arguments[2]));
    const win32::UniqueHandle release(OpenEventA(SYNCHRONIZE, FALSE, arguments[3]));

    constexpr DWORD kPatienceMs = 60'000;
    const bool done = WaitForSingleObject(mutex.get(), kPatienceMs) == WAIT_OBJECT_0 && SetEvent(held.get()) &&
                      WaitForSingleObject(release.get(), kPatienceMs) == WAIT_OBJECT_0 && ReleaseMutex(mutex.get());
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
