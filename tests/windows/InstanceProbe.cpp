// A program that claims the meeting point of the settings file in argv[1] and serves it until it
// is killed; exit code 2 when it could not claim it.
#include "InstanceServe.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 3;
    murivo::InstanceAddress address;
    std::string error;
    if (!murivo::InstanceAddressFor(argv[1], address, error))
        return 3;
    const murivo::InstanceClaim claim = murivo::ClaimInstance(address);
    if (claim.kind != murivo::InstanceClaim::Kind::kListening)
        return 2;
    std::atomic<int> taken{0};
    murivo::ServePipe(address, claim.fd, CreateEventW(nullptr, TRUE, FALSE, nullptr), taken);
    return 0;
}
