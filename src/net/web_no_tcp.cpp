// net/web_no_tcp.cpp: the network in the browser. A page opens no TCP connection: no name is found (dotted
// addresses included, stack_init.cpp), so every "connect" ends with status 0; the own address is the loopback
// one, so that the stack comes up as it does on a machine without a configuration file.
#include "net/stack.h"

namespace corvane::net {

std::uint32_t resolve_name(std::string_view, const ServerList&, std::uint32_t) {
    return 0;
}

std::uint32_t system_own_address() {
    return 0x7f000001; // 127.0.0.1
}

} // namespace corvane::net
