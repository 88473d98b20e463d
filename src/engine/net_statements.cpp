// engine/net_statements.cpp: the connection statements "connect", "disconnect" and "send" as the run loop reads
// them: their argument cuts and types, then one call into the network with the values.
#include "engine/exec_internal.h"
#include "net/net.h"
#include "runtime/format.h"

#include <cstring>

namespace corvane::exec {

namespace {

using eval::ErrorCode;

// Evaluates `cut` as a text; a number is "Wrong type". The view lasts until the next evaluation.
std::string_view evaluate_text(const StatementCut& cut) {
    evaluate_cut(cut);
    if (!eval::result_is_string)
        raise(ErrorCode::WRONG_TYPE);
    return eval::string_result_view();
}

} // namespace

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

Position execute_connect(Position position) {
    const StatementCut channel_cut = statement_argument(position);
    const std::int32_t channel = evaluate_number(channel_cut);
    const StatementCut port_cut = statement_argument(step_over_end(end_of(channel_cut)));
    const std::int32_t port = evaluate_number(port_cut);
    const StatementCut host_cut = statement_argument(step_over_end(end_of(port_cut)));
    keep_text(evaluate_text(host_cut)); // kept apart from the string result, which the mode overwrites
    const StatementCut mode_cut = statement_argument(step_over_end(end_of(host_cut)));
    connect_to_kept_host(channel, port, evaluate_text(mode_cut));
    return skip_separator(end_of(mode_cut));
}

Position execute_disconnect(Position position) {
    if (*position == '#')
        ++position;
    const StatementCut cut = statement_argument(position);
    disconnect(evaluate_number(cut));
    return skip_separator(end_of(cut));
}

Position execute_send(Position position) {
    const StatementCut channel_cut = statement_argument(position);
    const std::int32_t channel = evaluate_cut(channel_cut);
    if (eval::result_is_string) // a text as the channel is "Syntax" here, not "Wrong type"
        raise(ErrorCode::SYNTAX);
    std::uint8_t last = 0;
    const Position after = format_print_list(statement_text, skip_separator(end_of(channel_cut)), last);
    send_list(channel, statement_text, last);
    return after;
}

} // namespace corvane::exec
