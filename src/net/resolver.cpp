// net/resolver.cpp: host name lookup through c-ares, driven by our own poll() loop so that the lookup has
// one time limit in all and Ctrl-C can end just the lookup.
#include "base/clock.h"
#include "net/stack.h"
#include "platform/signals.h"

#include <ares.h>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <string>

namespace corvane::net {

namespace {

// Only NOT_FOUND lets resolve_name go on to the plain name; an interrupt or a time-out ends the
// whole search.
enum class LookupEnd : std::uint8_t { FOUND, NOT_FOUND, INTERRUPTED, TIMED_OUT };

// Lives on the stack of lookup() while c-ares holds a pointer to it, so lookup() must not return
// before the callback has run or ares_cancel has forced it to.
struct LookupResult {
    bool done = false;
    std::uint32_t address = 0;
};

// Sets `done` on failure too, since the loop in lookup() waits for it. Keeps the first IPv4
// address, in host byte order, and frees `info`, which belongs to the callback.
void on_lookup_result(void* argument, int status, int, ares_addrinfo* info) {
    auto* result = static_cast<LookupResult*>(argument);
    result->done = true;
    if (status == ARES_SUCCESS && info != nullptr) {
        for (const ares_addrinfo_node* node = info->nodes; node != nullptr; node = node->ai_next) {
            if (node->ai_family == AF_INET && node->ai_addr != nullptr) {
                result->address = ntohl(reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr.s_addr);
                break;
            }
        }
    }
    if (info != nullptr)
        ares_freeaddrinfo(info);
}

LookupEnd lookup(ares_channel channel, const std::string& name, std::int64_t deadline, std::uint32_t& address) {
    LookupResult result;
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_INET;
    // The callback may run inside this call, for instance when the answer needs no network; the
    // loop is then skipped.
    ares_getaddrinfo(channel, name.c_str(), nullptr, &hints, on_lookup_result, &result);
    while (!result.done) {
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        // Asked afresh in every round, because processing can open and close sockets or change
        // what they wait for.
        const int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
        pollfd fds[ARES_GETSOCK_MAXNUM];
        int count = 0;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            short events = 0;
            if (ARES_GETSOCK_READABLE(mask, i))
                events |= POLLIN;
            if (ARES_GETSOCK_WRITABLE(mask, i))
                events |= POLLOUT;
            if (events != 0)
                fds[count++] = pollfd{sockets[i], events, 0};
        }
        timeval resolver_wait{};
        const timeval* resolver_limit = ares_timeout(channel, nullptr, &resolver_wait);
        if (count == 0 && resolver_limit == nullptr)
            break; // nothing left that could answer
        std::int64_t wait_until = deadline;
        if (resolver_limit != nullptr) {
            // Turns the resolver's relative wait into a clock time, rounding microseconds up: 1 s
            // and 500 us become 1001 ms. Rounding down could wake the loop before the timer is
            // due.
            const std::int64_t next = base::monotonic_ms() + std::int64_t{resolver_limit->tv_sec} * 1000 +
                                      (resolver_limit->tv_usec + 999) / 1000;
            // A negative deadline means no limit, so the resolver's own time then applies.
            if (wait_until < 0 || next < wait_until)
                wait_until = next;
        }
        const int ready = wait_for_events(fds, count, wait_until, WaitKind::LOOKUP);
        if (ready < 0) {
            // Cancelling runs the pending callback now, while `result` still exists.
            ares_cancel(channel);
            return LookupEnd::INTERRUPTED;
        }
        // A wait that ends without events may only have reached the resolver's earlier retry time,
        // so the clock decides whether the whole limit is used up.
        if (ready == 0 && deadline >= 0 && base::monotonic_ms() >= deadline) {
            ares_cancel(channel);
            return LookupEnd::TIMED_OUT;
        }
        if (ready == 0) {
            ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // the resolver's own time-outs
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const short events = fds[i].revents;
            if (events == 0)
                continue;
            // Errors and hang-ups are passed on as readable, so that c-ares reads the socket and
            // notices the failure; left unhandled, poll() would report them again at once.
            const bool readable = (events & (POLLIN | POLLERR | POLLHUP)) != 0;
            const bool writable = (events & POLLOUT) != 0;
            ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD, writable ? fds[i].fd : ARES_SOCKET_BAD);
        }
    }
    if (!result.done)
        ares_cancel(channel);
    address = result.address;
    return address != 0 ? LookupEnd::FOUND : LookupEnd::NOT_FOUND;
}

// A resolver channel that searches no domains of its own (the "DOMAINSLIST" rule is ours) and, with a
// server list, asks only those servers and no hosts file.
bool open_channel(ares_channel& channel, const ServerList& servers) {
    // Set only after success, so a failed initialisation is tried again at the next lookup.
    static bool library_ready = false;
    if (!library_ready) {
        if (ares_library_init(ARES_LIB_INIT_ALL) != ARES_SUCCESS)
            return false;
        library_ready = true;
    }
    ares_options options{};
    int mask = ARES_OPT_DOMAINS;
    options.domains = nullptr;
    options.ndomains = 0;
    char dns_only[] = "b";
    if (servers.count > 0) {
        options.lookups = dns_only;
        mask |= ARES_OPT_LOOKUPS;
    }
    if (ares_init_options(&channel, &options, mask) != ARES_SUCCESS)
        return false;
    if (servers.count == 0)
        return true;
    std::string list;
    for (int i = 0; i < servers.count; ++i) {
        char text[16];
        stack_address_text(servers.addresses[static_cast<std::size_t>(i)], text);
        if (!list.empty())
            list += ',';
        list += text;
    }
    // The channel already exists here, and the caller destroys it only after a true return, so
    // this failure path must do it.
    if (ares_set_servers_csv(channel, list.c_str()) != ARES_SUCCESS) {
        ares_destroy(channel);
        return false;
    }
    return true;
}

} // namespace

std::uint32_t resolve_name(std::string_view name, const ServerList& servers, std::uint32_t timeout_seconds) {
    if (name.empty())
        return 0;
    ares_channel channel = nullptr;
    if (!open_channel(channel, servers))
        return 0;
    // Computed once, so both lookups share one limit; 0 seconds gives -1, no limit.
    const std::int64_t deadline = deadline_after(timeout_seconds);
    const std::string_view domain{settings.domain.data()};
    // A final "." marks the name as complete: it is removed and no domain is appended.
    const bool complete = name.back() == '.';
    const std::string plain(complete ? name.substr(0, name.size() - 1) : name);
    std::uint32_t address = 0;
    LookupEnd end = LookupEnd::NOT_FOUND;
    // With domain "example.org", "host" is asked as "host.example.org" first and as "host" only if
    // that is not found; "host." is asked as "host" alone. A name of just "." leaves `plain` empty
    // and is never looked up.
    if (!complete && !domain.empty())
        end = lookup(channel, plain + "." + std::string(domain), deadline, address);
    if (end == LookupEnd::NOT_FOUND && !plain.empty())
        end = lookup(channel, plain, deadline, address);
    ares_destroy(channel);
    if (end == LookupEnd::INTERRUPTED) {
        std::fputs("\nInterrupting\n", stderr);
        // The break has done its work by ending the lookup. Left pending, it could make a later
        // NORMAL wait end the run.
        platform::clear_break();
    }
    return end == LookupEnd::FOUND ? address : 0;
}

} // namespace corvane::net
