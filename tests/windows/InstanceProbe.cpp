// A program that claims the meeting point of the settings file in argv[1] and serves it until it
// is killed; exit code 2 when it could not claim it. With "hold-lock" as argv[2] it takes the
// meeting point's lock instead and holds it until it is killed.
#include <string>

#include "InstanceServe.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 3;
    murivo::InstanceAddress address;
    std::string error;
    if (!murivo::InstanceAddressFor(argv[1], address, error))
        return 3;
    if (argc > 2 && std::wstring(argv[2]) == L"hold-lock") {
        HANDLE lock = CreateMutexW(nullptr, FALSE, address.lock.c_str());
        if (lock == nullptr || WaitForSingleObject(lock, INFINITE) != WAIT_OBJECT_0)
            return 2;
        Sleep(INFINITE);
    }
    const murivo::InstanceClaim claim = murivo::ClaimInstance(address);
    if (claim.kind != murivo::InstanceClaim::Kind::kListening)
        return 2;
    std::atomic<int> taken{0};
    murivo::ServePipe(address, claim.fd, CreateEventW(nullptr, TRUE, FALSE, nullptr), taken);
    return 0;
}
