// engine/functions.cpp: the built-in functions as the walk meets them: their arguments read from the token
// string, in order and with the kinds each function takes, then the function run on their values by the
// run-time library.
#include "engine/eval.h"
#include "engine/eval_internal.h"
#include "program/tokenizer.h"
#include "runtime/functions.h"

#include <cstring>

namespace corvane::eval {

namespace {

using namespace tokenizer;

// Reads one argument that must be a number.
std::int32_t number_argument() {
    const std::int32_t value = evaluate_subexpression();
    if (result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    return value;
}

// Reads one argument that must be a string and leaves it in string_result; the view lasts until the next
// evaluation, so only a function's last argument is taken this way.
std::string_view string_argument() {
    evaluate_subexpression();
    if (!result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    return {string_result, string_result_length};
}

// Reads a string argument into `buffer` (one of the level's own), where later arguments cannot overwrite it.
std::string_view kept_string_argument(char* buffer) {
    const std::string_view text = string_argument();
    std::memcpy(buffer, text.data(), text.size());
    return {buffer, text.size()};
}

// Functions without arguments skip everything up to their ")" unevaluated, stepping whole units.
void skip_to_close() {
    while (expr_cursor < expr_end) {
        if (*expr_cursor == ')') {
            ++expr_cursor;
            return;
        }
        expr_cursor = unit_end(expr_cursor, expr_end);
    }
}

// The arguments of one call, as the run-time library takes them: numbers and texts, each kind in order.
struct Arguments {
    std::int32_t numbers[2] = {};
    std::string_view texts[2];
};

// Reads the arguments of function `code`, entered with expr_cursor just behind its token. Every argument
// before the last that is a text is copied into the level's buffers, where the next ones cannot overwrite
// it; the last stays in string_result, except for "insert$(", whose result may go over string_result before
// it has used its last text. Inline in both callers, since every call of the walk reads its arguments here.
[[gnu::always_inline]] inline void read_arguments(std::uint8_t code, Arguments& arguments) {
    LevelBuffers& buffers = level_buffers(paren_depth);
    switch (code) {
    case FN_TIME:
    case FN_FRE:
    case FN_INKEY: skip_to_close(); break;
    case FN_ABS:
    case FN_EOF:
    case FN_STATUS:
    // The kind of these two arguments is not needed for the channel; a string is refused as for "status(".
    case FN_AVAILABLE:
    case FN_GETIP:
    case FN_SLEEP:
    case FN_TIMEOUT:
    case FN_CHR:
    case FN_STR:
    case FN_RECEIVE:
    case FN_IP: arguments.numbers[0] = number_argument(); break;
    // The selector's kind is not looked at; a string selects as 0.
    case FN_CMDLINE: arguments.numbers[0] = evaluate_subexpression(); break;
    case FN_ASC:
    case FN_NUM:
    case FN_LENGTH:
    case FN_TRIM:
    case FN_UPPER: arguments.texts[0] = string_argument(); break;
    case FN_POS:
    case FN_TOKEN:
        arguments.texts[0] = kept_string_argument(buffers.first);
        arguments.texts[1] = string_argument();
        break;
    case FN_LEFT:
    case FN_RIGHT:
        arguments.texts[0] = kept_string_argument(buffers.first);
        arguments.numbers[0] = number_argument();
        break;
    case FN_MID:
    case FN_CUT:
        arguments.texts[0] = kept_string_argument(buffers.first);
        arguments.numbers[0] = number_argument();
        arguments.numbers[1] = number_argument();
        break;
    case FN_TOKEN_STRING:
        arguments.texts[0] = kept_string_argument(buffers.first);
        arguments.numbers[0] = number_argument();
        arguments.texts[1] = string_argument();
        break;
    case FN_INSERT:
        arguments.texts[0] = kept_string_argument(buffers.first);
        arguments.numbers[0] = number_argument();
        arguments.texts[1] = kept_string_argument(buffers.second);
        break;
    default: report_error(ErrorCode::SYNTAX);
    }
}

} // namespace

std::int32_t evaluate_numeric_function(std::uint8_t code) {
    Arguments arguments;
    read_arguments(code, arguments);
    return runtime::apply_numeric_function(code, arguments.numbers, arguments.texts);
}

std::size_t evaluate_string_function(std::uint8_t code, char* target) {
    Arguments arguments;
    read_arguments(code, arguments);
    return runtime::apply_string_function(code, target, arguments.numbers, arguments.texts);
}

} // namespace corvane::eval
