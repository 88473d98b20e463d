// driver/static_link.cpp: what the statically linked interpreter provides in place of the C library's service
// name database.
//
// The name resolver (c-ares) links to the two lookups of service names below; linked statically, the C library's
// own versions would load the system's name-service modules at run time, which a static program cannot rely on.
// The interpreter never asks for a service by name (a connection names its port by number), so these answer
// "no such service", as a system without a services database would.
#include <cstddef>
#include <netdb.h>

extern "C" {

struct servent* getservbyname(const char*, const char*) {
    return nullptr;
}

int getservbyport_r(int, const char*, struct servent*, char*, std::size_t, struct servent** result) {
    *result = nullptr;
    return 0;
}

} // extern "C"
