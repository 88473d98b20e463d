// machine/net_statements.cpp: the connection statements "connect", "disconnect" and "send" on the values their
// line program computed: one call into the network each.
#include "machine/exec_internal.h"
#include "net/net.h"
#include "runtime/format.h"

#include <cstring>

namespace corvane::exec {

void connect_to_kept_host(std::int32_t channel, std::int32_t port, std::string_view mode) {
    net::net_connect(channel, port, kept_text(), mode);
}

void disconnect(std::int32_t channel) {
    net::net_disconnect(channel);
}

void send_list(std::int32_t channel, std::string& text, std::uint8_t last_separator) {
    runtime::finish_print_list(text, last_separator);
    expand_tabs(text);
    net::net_send(channel, text);
    text.clear();
}

} // namespace corvane::exec
