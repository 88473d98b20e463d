// engine/net_statements.cpp: the connection statements "connect", "disconnect" and "send" as the run loop reads
// them: their argument cuts and types, then one call into the network with the values.
#include "engine/exec_internal.h"
#include "net/net.h"

#include <cstring>

namespace corvane::exec {

namespace {

using eval::ErrorCode;

// The host of a "connect", kept apart from the string result, which the mode's evaluation overwrites.
char host_text[eval::MAX_STRING_LENGTH + 1];

// The position after an argument of "connect": the byte that ended it is stepped over whatever it is, unless
// it is the end of the line.
Position step_over_end(Position position) {
    return *position != 0 ? position + 1 : position;
}
// A "," or ";" after the last argument of "connect" or "disconnect", or after the channel of "send", is
// stepped over.
Position skip_separator(Position position) {
    return *position == ',' || *position == ';' ? position + 1 : position;
}

// Evaluates `cut` as a text; a number is "Wrong type". The view lasts until the next evaluation.
std::string_view evaluate_text(const StatementCut& cut) {
    evaluate_cut(cut);
    if (!eval::result_is_string)
        raise(ErrorCode::WRONG_TYPE);
    return eval::string_result_view();
}

} // namespace

Position execute_connect(Position position) {
    const StatementCut channel_cut = statement_argument(position);
    const std::int32_t channel = evaluate_number(channel_cut);
    const StatementCut port_cut = statement_argument(step_over_end(end_of(channel_cut)));
    const std::int32_t port = evaluate_number(port_cut);
    const StatementCut host_cut = statement_argument(step_over_end(end_of(port_cut)));
    const std::string_view host = evaluate_text(host_cut);
    std::memcpy(host_text, host.data(), host.size());
    const std::string_view host_copy(host_text, host.size());
    const StatementCut mode_cut = statement_argument(step_over_end(end_of(host_cut)));
    const std::string_view mode = evaluate_text(mode_cut);
    net::net_connect(channel, port, host_copy, mode);
    return skip_separator(end_of(mode_cut));
}

Position execute_disconnect(Position position) {
    if (*position == '#')
        ++position;
    const StatementCut cut = statement_argument(position);
    net::net_disconnect(evaluate_number(cut));
    return skip_separator(end_of(cut));
}

Position execute_send(Position position) {
    const StatementCut channel_cut = statement_argument(position);
    const std::int32_t channel = evaluate_cut(channel_cut);
    if (eval::result_is_string) // a text as the channel is "Syntax" here, not "Wrong type"
        raise(ErrorCode::SYNTAX);
    const Position after = format_print_list(statement_text, skip_separator(end_of(channel_cut)));
    expand_tabs(statement_text);
    net::net_send(channel, statement_text);
    return after;
}

} // namespace corvane::exec
