// net/own_address.cpp: the own IPv4 address the system has configured, for a run whose configuration
// names none: the interface of the default route, else the first interface that is up and not loopback.
#include "net/stack.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

namespace corvane::net {

namespace {

// The interface of the IPv4 default route, from the kernel's routing table; false when there is none.
bool default_route_interface(char (&name)[IF_NAMESIZE + 1]) {
    std::FILE* routes = std::fopen("/proc/net/route", "r");
    if (routes == nullptr)
        return false;
    char line[256];
    bool found = false;
    if (std::fgets(line, sizeof line, routes) != nullptr) { // the heading
        while (!found && std::fgets(line, sizeof line, routes) != nullptr) {
            char interface_name[IF_NAMESIZE + 1] = {};
            unsigned long destination = 1;
            unsigned long gateway = 0;
            unsigned int flags = 0;
            if (std::sscanf(line, "%16s %lx %lx %x", interface_name, &destination, &gateway, &flags) != 4)
                continue;
            if (destination == 0 && (flags & RTF_UP) != 0) {
                std::memcpy(name, interface_name, sizeof name);
                found = true;
            }
        }
    }
    std::fclose(routes);
    return found;
}

std::uint32_t address_of(const ifaddrs* entry) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
}

bool is_ipv4(const ifaddrs* entry) {
    return entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET;
}

} // namespace

std::uint32_t system_own_address() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    std::uint32_t address = 0;
    char route_interface[IF_NAMESIZE + 1] = {};
    if (default_route_interface(route_interface)) {
        for (const ifaddrs* entry = list; entry != nullptr && address == 0; entry = entry->ifa_next)
            if (is_ipv4(entry) && std::strcmp(entry->ifa_name, route_interface) == 0)
                address = address_of(entry);
    }
    for (const ifaddrs* entry = list; entry != nullptr && address == 0; entry = entry->ifa_next)
        if (is_ipv4(entry) && (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0)
            address = address_of(entry);
    ::freeifaddrs(list);
    return address;
}

} // namespace corvane::net
