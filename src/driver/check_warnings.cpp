// driver/check_warnings.cpp: what loads but will not do what the writer meant, each from the dialect's own
// rules: operands with no operator between them, "and"/"or" among comparisons, chains that the single
// reduction per operator groups otherwise than left to right, "for" loops that wrap round 32 bits, and
// blocks and loops that are not closed or close nothing.
#include "driver/check_internal.h"
#include "compiler/cuts.h"
#include "program/variables.h"

#include <algorithm>
#include <array>

namespace corvane::driver::check {

namespace {

using namespace tokenizer;

// Walks the token bytes of program lines and adds warnings to the Program, in two independent
// entry points. The per-line one runs four passes over a line's tokens: neighbouring operands,
// data items, operator chains and constant "for" bounds. The chain pass goes furthest: a reader
// collects operand and operator positions, two grouping functions build trees from them, and the
// trees are compared, then spelled out for the message. The structure one goes through the lines
// in order with a single stack of open blocks, so what it says about a line depends on the lines
// before it. Positions point into a line's tokens and are turned into source offsets when a
// warning is added.
std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// OP_SUBTRACT is in this set and is a binary operator as well. Which one it is depends on where it
// stands: in front of an operand ChainReader skips it as a prefix, after one it looks it up as an
// operator.
bool is_prefix(std::uint8_t code) {
    return code == OP_SUBTRACT || code == OP_NOT || code == '!';
}
// Relies on the order of the token codes: whatever is numbered from FN_CHR up counts as a
// function, except TOKEN_CONSOLE. A new code placed in that range becomes a function here without
// further change.
bool is_function(std::uint8_t code) {
    return code >= FN_CHR && code != TOKEN_CONSOLE;
}
bool is_comparison(std::uint8_t code) {
    // Holds as long as the comparison codes stay in one unbroken run from OP_EQUAL to OP_GREATER.
    return code >= OP_EQUAL && code <= OP_GREATER;
}
bool is_and_or(std::uint8_t code) {
    return code == OP_AND || code == OP_OR;
}

// Level 0 means "not a binary operator". ChainReader ends a chain on it, and the grouping
// functions give it to the entry at the bottom of their operator stack, so real operators need
// levels of 1 and up.
int dialect_level(std::uint8_t code) {
    return BINDING_LEVEL[code];
}
// The levels most other languages give the same operators: comparisons below arithmetic, "and" and "or"
// below comparisons.
int usual_level(std::uint8_t code) {
    // Only the order of these numbers counts, they are compared with each other and not with the
    // dialect's levels. In "a = 1 and b = 2" the "and" has 2 and the comparisons 3, so both
    // comparisons are grouped first.
    switch (code) {
    case OP_OR: return 1;
    case OP_AND: return 2;
    case OP_ADD:
    case OP_SUBTRACT: return 4;
    case OP_MULTIPLY:
    case OP_DIVIDE:
    case OP_MOD: return 5;
    case OP_SHL:
    case OP_SHR: return 6;
    default: return is_comparison(code) ? 3 : 0;
    }
}

// ---- Operands side by side ------------------------------------------------------------------------------

// Two operands with no operator between them. Where the line fails for certain there, the error says it.
void missing_operators(Program& program, std::size_t index) {
    const SourceLine& line = program.lines[index];
    Position p = line.statements();
    // A label is stepped over as one item, so it cannot pair with the first operand of the
    // statement.
    if (*p == TOKEN_LABEL)
        p = next_line_item(p);
    // True while the item just passed completes an operand. Together with last_operand it is what
    // the test for a pair looks at; operators, commas and keywords set it back to false.
    bool after_operand = false;
    bool statement_start = true;
    bool in_data = false;
    Position last_operand = nullptr;
    Position statement_begin = p;
    std::uint8_t statement = 0;
    std::vector<Position> opened; // where the operand of each open '(', function or '[' began
    while (*p != 0 && *p != TOKEN_REM) {
        const std::uint8_t byte = *p;
        const bool inserted = is_inserted_let(line, p);
        if (statement_start) {
            // Holds the keyword of the running statement, or 0 when the statement starts with
            // something else. The choice of message and the stop at "read" depend on it.
            statement = byte >= TOKEN_PRINT && byte <= TOKEN_SEND ? byte : 0;
            statement_begin = p;
            statement_start = false;
            in_data = byte == TOKEN_DATA;
        }
        // What follows these keywords is taken along in one step by next_line_item, so it is not
        // tested as an operand of an expression.
        if (byte == TOKEN_GOTO || byte == TOKEN_GOSUB || byte == TOKEN_RESTORE) {
            after_operand = false;
            p = next_line_item(p);
            continue;
        }
        // These end the statement, and the run never looks at the rest of the line.
        if (byte == TOKEN_NEXT || byte == TOKEN_WEND || byte == TOKEN_REPEAT || byte == TOKEN_ENDIF ||
            byte == TOKEN_RETURN || byte == TOKEN_END)
            break;
        // "read" takes its variables with or without commas between them.
        if (statement == TOKEN_READ)
            break;
        // A new statement begins here, so in "if a then b = 1" the "a" and the "b" are not taken
        // for a pair.
        if (byte == TOKEN_THEN || byte == TOKEN_ELSE) {
            after_operand = false;
            statement_start = true;
            ++p;
            continue;
        }
        // An inserted "let" counts as an operand for the test below, since it marks a place where
        // a new statement was begun after what came before. Further down it sets after_operand
        // back, so it forms no pair with the variable behind it.
        const bool operand =
            byte == '"' || byte == TOKEN_NUMBER || byte == TOKEN_VARIABLE || is_function(byte) || inserted;
        // Where the line fails for certain, the error is reported and nothing after it runs.
        if (operand && after_operand && last_operand != nullptr &&
            !(line.fails && offset_of(line, p) >= line.failure_offset)) {
            // The text runs from the start of the last operand up to this one. After a closing
            // parenthesis or bracket that start is the one taken from `opened`, so the message
            // quotes the whole call or indexed variable, not just its end.
            const std::string first(text_of(line, last_operand, p));
            const std::string second(text_of(line, p, p + 1));
            std::string message;
            // These statements take a single variable. Inside an index or a parenthesis the pair
            // belongs to an ordinary expression, which is why the branch below also asks for
            // `opened` to be empty.
            const bool one_variable =
                statement == TOKEN_INPUT || statement == TOKEN_INPUT_CHANNEL || statement == TOKEN_DIM;
            if (in_data) {
                message = "no ',' between the data items " + quoted(first) + " and " + quoted(second) +
                          ": they make one item, which read takes as " + quoted(first);
            } else if (one_variable && opened.empty()) {
                // The statement ends after its one variable; dispatch takes the rest as a statement of its own.
                message = "no operator between " + quoted(first) + " and " + quoted(second) + ": " +
                          (statement == TOKEN_DIM ? "dim makes one array" : "input reads one variable") + ", and " +
                          quoted(second) + " starts a statement of its own; write " +
                          (statement == TOKEN_DIM ? "a dim line for each" : "one input per variable");
            } else {
                message = "no operator between " + quoted(first) + " and " + quoted(second) +
                          ": the line fails with \"Syntax\" when it gets here";
                // The last argument says whether the statement begins with the first operand
                // itself, with no keyword before it. The hint may come back empty, and then the
                // message stands without one.
                const std::string hint =
                    operand_pair_hint(line, last_operand, p, statement, last_operand == statement_begin);
                if (!hint.empty())
                    message += "; " + hint;
            }
            // The walk goes on after a warning, with the second operand as the new last one: in an
            // ordinary expression "a b c" gives one warning for "a" and "b" and another for "b"
            // and "c".
            program.add(index, offset_of(line, p), length_of(line, p), Severity::WARNING, message, W_MISSING_OPERATOR);
        }
        if (inserted) {
            after_operand = false;
            ++p;
            continue;
        }
        // A function code stands for its opening parenthesis too: the arguments start at the next
        // byte and a ')' closes it. A variable takes three bytes, so a '[' at p[3] means an index
        // follows and the expression inside starts at p + 4.
        if (is_function(byte) || (byte == TOKEN_VARIABLE && p[3] == '[')) {
            opened.push_back(p);
            after_operand = false;
            p = byte == TOKEN_VARIABLE ? p + 4 : p + 1;
            continue;
        }
        if (operand) {
            last_operand = p;
            after_operand = true;
            p = next_unit(p);
            continue;
        }
        if (byte == '(') {
            opened.push_back(p);
            after_operand = false;
        } else if (byte == ')' || byte == ']') {
            // With nothing open, last_operand keeps its old value, which may still be null. The
            // null test above relies on this: a stray ')' at the start followed by an operand has
            // no first text to quote.
            if (!opened.empty()) {
                last_operand = opened.back();
                opened.pop_back();
            }
            after_operand = true;
        } else {
            after_operand = false;
        }
        p = next_unit(p);
    }
}

// ---- Data items ------------------------------------------------------------------------------------------

// An item that is neither a number nor a string literal: "read" raises "Syntax" when it gets there.
void data_items(Program& program, std::size_t index) {
    const SourceLine& line = program.lines[index];
    Position p = line.statements();
    // Finds the first "data" of the line. A line that ends or reaches a remark before one has no
    // items to check.
    while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_DATA)
        p = next_line_item(p);
    if (*p != TOKEN_DATA)
        return;
    ++p;
    // The body runs at least once, so a "data" with nothing behind it is still reported as an
    // empty item.
    for (bool more = true; more;) {
        const auto item = exec::extract_argument(p);
        const Position end = item.data() + item.size();
        // Looking at the first byte is enough here. Two values with no comma between them also
        // pass this test, and missing_operators reports those.
        if (item.empty() || (item[0] != '"' && item[0] != TOKEN_NUMBER)) {
            // An empty item has no text to point at, so the warning goes to what ended it, as the
            // second comma in "data 1,,2". At the end of the line that would be the terminator, so
            // it goes to the byte before.
            const Position at = item.empty() ? (*end != 0 ? end : p - 1) : item.data();
            std::string message = "an empty data item: a read raises \"Syntax\" at it";
            if (!item.empty()) {
                const std::string text(text_of(line, item.data(), end));
                message = quoted(text) + " is no data item, only numbers and string literals are: a read raises "
                                         "\"Syntax\" at it";
                // A negative number is a minus followed by a number token, so its first byte fails
                // the test: "data -5" is reported, with the advice to write "-5" in quotes.
                if (item[0] == OP_SUBTRACT && item.size() > 1 && item[1] == TOKEN_NUMBER)
                    message += "; write it as text, \"" + text + "\", and read it into a number variable";
            }
            program.add(index, offset_of(line, at), length_of(line, at), Severity::WARNING, message, W_DATA_ITEM);
        }
        p = end;
        // Steps over what separates this item from the next. At the end of the line or at a remark
        // p must stay, because the loop condition reads the same byte.
        if (*p != 0 && *p != TOKEN_REM)
            ++p;
        more = *p != 0 && *p != TOKEN_REM;
    }
}

// ---- Chains of binary operators -------------------------------------------------------------------------

// Operands and operators of one parenthesis level, as written.
struct Chain {
    // Half-open ranges that include any prefixes, so "-a" is one operand. There is one operand
    // more than there are operators, and operators[i] stands between operands[i] and operands[i +
    // 1]; the tree code counts on that numbering.
    std::vector<std::pair<Position, Position>> operands;
    std::vector<Position> operators;
};

// Recursive descent over the tokens: chain() reads operands joined by operators, and operand()
// calls chain() again for whatever stands in parentheses, an index or arguments. An inner chain is
// finished first, so it is stored before the one around it. The vector belongs to the caller and
// must outlive the reader.
class ChainReader {
  public:
    explicit ChainReader(std::vector<Chain>& chains) : chains_(chains) {}

    // Reads the chain at `p` (and every chain inside it); returns where it ends, or `p` when no operand
    // starts there.
    Position chain(Position p) {
        Chain chain;
        Position end = operand(p);
        if (end == nullptr)
            return p;
        chain.operands.emplace_back(p, end);
        // Goes on while the byte after an operand has a binding level. If no operand follows the
        // operator, the chain ends in front of it and what was read so far is kept.
        while (dialect_level(*end) > 0) {
            const Position next = operand(end + 1);
            if (next == nullptr)
                break;
            chain.operators.push_back(end);
            chain.operands.emplace_back(end + 1, next);
            end = next;
        }
        // One operator can be grouped in one way only, so shorter chains are dropped. This is also
        // why "(a = 1) and (b = 2)" is never judged: it is one operator between two operands, and
        // each of those holds one operator.
        if (chain.operators.size() >= 2)
            chains_.push_back(std::move(chain));
        return end;
    }

  private:
    // Returns the position behind the operand, or null when none starts here. Prefixes are taken
    // first and become part of the operand, so they play no part in the grouping.
    Position operand(Position p) {
        while (is_prefix(*p))
            ++p;
        switch (*p) {
        case TOKEN_NUMBER: return p + NUMBER_TOKEN_SIZE;
        case '"': return next_unit(p);
        case TOKEN_VARIABLE: {
            if (p[3] != '[')
                return p + 3;
            // The index is a chain of its own. If it does not end at ']' the position where it
            // stopped is returned, and the caller goes on from there.
            const Position end = chain(p + 4);
            return *end == ']' ? end + 1 : end;
        }
        case '(': {
            const Position end = chain(p + 1);
            return *end == ')' ? end + 1 : end;
        }
        default: break;
        }
        if (!is_function(*p))
            return nullptr;
        // Reads the arguments one after another. An empty one makes chain() return where it began,
        // which is fine: a comma behind it is still stepped over, so the loop moves on, and
        // anything else ends it.
        for (Position argument = p + 1;;) {
            const Position end = chain(argument);
            if (*end == ',') {
                argument = end + 1;
                continue;
            }
            return *end == ')' ? end + 1 : end;
        }
    }

    std::vector<Chain>& chains_;
};

// A grouping of a chain: leaves are operand numbers, inner nodes operator numbers.
struct Node {
    // An operator number indexes Chain::operators and the Codes, a leaf number indexes
    // Chain::operands. Both count from left to right as written, so trees built by different rules
    // can be compared by these numbers.
    int op = -1; // -1 for a leaf
    int left = -1;
    int right = -1;
    int leaf = -1;
};
// Nodes refer to each other by index because the vector moves its contents when it grows. For the
// same reason a reference to a node does not survive a call of leaf() or join(). Several groupings
// can share one tree, each known by its root.
struct Tree {
    std::vector<Node> nodes;
    int leaf(int index) {
        nodes.push_back({-1, -1, -1, index});
        return static_cast<int>(nodes.size()) - 1;
    }
    int join(int op, int left, int right) {
        nodes.push_back({op, left, right, -1});
        return static_cast<int>(nodes.size()) - 1;
    }
};

using Codes = std::vector<std::uint8_t>;

// The dialect's grouping: when an operator arrives, the one operation before it is done if that binds at
// least as tightly; whatever waits is done from right to left at the end.
int dialect_grouping(const Codes& codes, Tree& tree) {
    // The two stacks have equal length between steps, because operators starts with a -1 that
    // stands for "nothing before". Its level 0 is below that of a real operator, so it is never
    // reduced.
    std::vector<int> operands{tree.leaf(0)};
    std::vector<int> operators{-1};
    auto level = [&](int op) { return op < 0 ? 0 : dialect_level(codes[static_cast<std::size_t>(op)]); };
    auto reduce = [&] {
        const int op = operators.back();
        operators.pop_back();
        // The right operand was pushed last and comes off first. The one below it is the left
        // operand and is replaced by the joined node.
        const int right = operands.back();
        operands.pop_back();
        operands.back() = tree.join(op, operands.back(), right);
    };
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        // One reduction, not a loop; this is where the dialect differs from the usual rule. With
        // '*' above '-' and '+' in the table, "10 - 2 * 3 + 4" reduces 2 * 3 when '+' arrives and
        // leaves the '-' waiting. The end then does 6 + 4 first and 10 - 10 last, which gives 0.
        if (level(i) <= level(operators.back()))
            reduce();
        operands.push_back(tree.leaf(i + 1));
        operators.push_back(i);
    }
    while (operators.size() > 1)
        reduce();
    return operands.back();
}

// The grouping of the usual rule: by level, and from left to right within one level.
int left_to_right_grouping(const Codes& codes, int (*level_of)(std::uint8_t), Tree& tree) {
    std::vector<int> operands{tree.leaf(0)};
    std::vector<int> operators;
    auto reduce = [&] {
        const int op = operators.back();
        operators.pop_back();
        const int right = operands.back();
        operands.pop_back();
        operands.back() = tree.join(op, operands.back(), right);
    };
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        // Reduces as long as the waiting operator binds at least as tightly. For "10 - 2 * 3 + 4"
        // both '*' and '-' are done when '+' arrives, so the result is 4 + 4 = 8. An equal level
        // reduces too, which makes it left to right.
        while (!operators.empty() && level_of(codes[static_cast<std::size_t>(operators.back())]) >=
                                         level_of(codes[static_cast<std::size_t>(i)]))
            reduce();
        operands.push_back(tree.leaf(i + 1));
        operators.push_back(i);
    }
    while (!operators.empty())
        reduce();
    return operands.back();
}

// Compares shape by operator and leaf numbers, not by node index, so the two roots may lie in
// different trees or in the same one. A leaf has operator -1, so a leaf against an operation
// already fails the first test.
bool same(const Tree& a, int x, const Tree& b, int y) {
    const Node& m = a.nodes[static_cast<std::size_t>(x)];
    const Node& n = b.nodes[static_cast<std::size_t>(y)];
    if (m.op != n.op)
        return false;
    if (m.op < 0)
        return m.leaf == n.leaf;
    return same(a, m.left, b, n.left) && same(a, m.right, b, n.right);
}

// x op1 (y op2 z) is (x op1 y) op2 z for these pairs, with wrapping arithmetic too.
bool regroups_freely(std::uint8_t first, std::uint8_t second) {
    // A subtraction in first place is left out because its grouping matters: 10 - (4 - 1) is 7,
    // but (10 - 4) - 1 is 5.
    if (first == OP_ADD)
        return second == OP_ADD || second == OP_SUBTRACT;
    return first == second && (first == OP_MULTIPLY || first == OP_AND || first == OP_OR);
}

// The grouping with every regrouping that changes no value undone, so that only real differences remain.
int regrouped(const Codes& codes, Tree& tree, int node) {
    // A copy, not a reference: the recursive calls and join() add nodes to the same vector and may
    // move it.
    const Node n = tree.nodes[static_cast<std::size_t>(node)];
    if (n.op < 0)
        return node;
    int op = n.op;
    int left = regrouped(codes, tree, n.left);
    int right = regrouped(codes, tree, n.right);
    // Turns x op1 (y op2 z) into (x op1 y) op2 z and looks again at the new right side. For "a + b
    // * c - d" the dialect has a + ((b * c) - d); one turn makes it (a + (b * c)) - d, the same as
    // left to right, so no warning comes of it.
    for (;;) {
        const Node r = tree.nodes[static_cast<std::size_t>(right)];
        const std::uint8_t a = codes[static_cast<std::size_t>(op)];
        if (r.op < 0 || dialect_level(a) != dialect_level(codes[static_cast<std::size_t>(r.op)]) ||
            !regroups_freely(a, codes[static_cast<std::size_t>(r.op)]))
            break;
        // The new left side is regrouped again, since r.left may itself be an operation that can
        // now move out, as in x + ((y + z) - w).
        left = regrouped(codes, tree, tree.join(op, left, r.left));
        op = r.op;
        right = r.right;
    }
    return tree.join(op, left, right);
}

// The first operator, top down, where grouping `a` differs from `b`.
int first_difference(const Tree& a, int x, const Tree& b, int y) {
    const Node& m = a.nodes[static_cast<std::size_t>(x)];
    const Node& n = b.nodes[static_cast<std::size_t>(y)];
    // -1 means no difference was found below this node. For the example above, 10 - (6 + 4) has
    // '-' at the top and (10 - 6) + 4 has '+', so the '-' of the first tree is the answer.
    if (m.op < 0)
        return -1;
    if (m.op != n.op)
        return m.op;
    const int left = first_difference(a, m.left, b, n.left);
    return left >= 0 ? left : first_difference(a, m.right, b, n.right);
}

// A grouping written out: operands, operators and parentheses.
struct Piece {
    enum Kind : std::uint8_t { OPERAND, OPERATOR, OPEN, CLOSE } kind;
    // An operand or operator number, according to the kind; parentheses leave it at -1.
    int index = -1;
};
enum class Parentheses : std::uint8_t {
    SHOWN,  // enough to show the grouping at a glance: the tightest operators too
    NEEDED, // what the dialect needs to read it so
    ALL,    // around every operation
};

void write_out(const Codes& codes, const Tree& tree, int node, Parentheses style, std::vector<Piece>& out) {
    const Node& n = tree.nodes[static_cast<std::size_t>(node)];
    if (n.op < 0) {
        out.push_back({Piece::OPERAND, n.leaf});
        return;
    }
    // Whether a child needs parentheses depends on its level against this one. The root gets none
    // in any style, since nothing stands around it.
    const int level = dialect_level(codes[static_cast<std::size_t>(n.op)]);
    auto child = [&](int c, bool right) {
        const Node& m = tree.nodes[static_cast<std::size_t>(c)];
        bool parenthesised = false;
        if (m.op >= 0) {
            const int inner = dialect_level(codes[static_cast<std::size_t>(m.op)]);
            // Read only for an operation, as a leaf has no right child to look up.
            const bool inner_binary_right = tree.nodes[static_cast<std::size_t>(m.right)].op >= 0;
            // A looser child needs parentheses, and so does a right child of equal level. The
            // NEEDED line covers the single reduction: in "10 - 2 * 3 + 4" meant left to right,
            // the '-' is a left child of equal level whose right side is an operation.
            // Unparenthesised it would be left waiting, so the text becomes "(10 - 2 * 3) + 4".
            parenthesised = style == Parentheses::ALL || inner < level || (right && inner <= level) ||
                            (style == Parentheses::SHOWN && inner == 3 && level < 3) ||
                            (style == Parentheses::NEEDED && !right && inner == level && inner_binary_right);
        }
        if (parenthesised)
            out.push_back({Piece::OPEN});
        write_out(codes, tree, c, style, out);
        if (parenthesised)
            out.push_back({Piece::CLOSE});
    };
    child(n.left, false);
    out.push_back({Piece::OPERATOR, n.op});
    child(n.right, true);
}

// Reads written-out pieces back the way the dialect does.
int read_back(const Codes& codes, const std::vector<Piece>& pieces, std::size_t& at, Tree& tree) {
    // Takes one leaf, or a whole parenthesised group through a recursive call. `at` is shared by
    // the levels of recursion, so after the inner call it stands on the CLOSE. The pieces must be
    // balanced and start with an operand or OPEN, as write_out leaves them.
    auto operand = [&]() {
        if (pieces[at].kind == Piece::OPEN) {
            ++at;
            const int inner = read_back(codes, pieces, at, tree);
            ++at; // the CLOSE
            return inner;
        }
        return tree.leaf(pieces[at++].index);
    };
    std::vector<int> operands{operand()};
    std::vector<int> operators{-1};
    auto level = [&](int op) { return op < 0 ? 0 : dialect_level(codes[static_cast<std::size_t>(op)]); };
    auto reduce = [&] {
        const int op = operators.back();
        operators.pop_back();
        const int right = operands.back();
        operands.pop_back();
        operands.back() = tree.join(op, operands.back(), right);
    };
    // A CLOSE or the end of the pieces stops this level. The single reduction below must stay the
    // same as in dialect_grouping; if the two drift apart, the check in spelled() accepts text
    // that the dialect reads differently.
    while (at < pieces.size() && pieces[at].kind == Piece::OPERATOR) {
        const int op = pieces[at++].index;
        if (level(op) <= level(operators.back()))
            reduce();
        operands.push_back(operand());
        operators.push_back(op);
    }
    while (operators.size() > 1)
        reduce();
    return operands.back();
}

// The text of grouping `node`, with parentheses in `style`, such that the dialect reads it as that grouping.
std::string spelled(const SourceLine& line, const Chain& chain, const Codes& codes, const Tree& tree, int node,
                    Parentheses style) {
    std::vector<Piece> pieces;
    write_out(codes, tree, node, style, pieces);
    Tree check;
    std::size_t at = 0;
    // Reads the text back and compares it with the grouping it should express. The rules for the
    // lighter styles need not cover each case; if they fall short, every inner operation gets
    // parentheses, and with one operator per level there is nothing left to misread.
    if (!same(tree, node, check, read_back(codes, pieces, at, check))) {
        pieces.clear();
        write_out(codes, tree, node, Parentheses::ALL, pieces);
    }
    std::string text;
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::OPERAND: {
            // Copies the operand as it is in the source, so prefixes, indexes and parentheses
            // inside it appear as the writer put them.
            const auto& [begin, end] = chain.operands[static_cast<std::size_t>(piece.index)];
            text += text_of(line, begin, end);
            break;
        }
        case Piece::OPERATOR: {
            const Position op = chain.operators[static_cast<std::size_t>(piece.index)];
            text += " " + std::string(text_of(line, op, op + 1)) + " ";
            break;
        }
        case Piece::OPEN: text += "("; break;
        case Piece::CLOSE: text += ")"; break;
        }
    }
    return text;
}

// Whether the chain works on texts: then no binding levels apply at all.
bool starts_with_text(Position operand) {
    // The first operand decides for the whole chain. A variable's type is looked up in the shared
    // variable table by its slot, and a function counts as text when its name holds a '$', with
    // FN_RECEIVE added by hand.
    while (is_prefix(*operand))
        ++operand;
    if (*operand == '"')
        return true;
    if (*operand == TOKEN_VARIABLE) {
        const auto type = variables::variable_table[slot_of_reference(operand)].type;
        return type == variables::SlotType::STRING || type == variables::SlotType::STRING_ARRAY;
    }
    return is_function(*operand) &&
           (*operand == FN_RECEIVE || keyword_name(*operand).find('$') != std::string_view::npos);
}

void judge_chain(Program& program, std::size_t index, const Chain& chain) {
    const SourceLine& line = program.lines[index];
    if (starts_with_text(chain.operands.front().first))
        return;
    Codes codes;
    for (Position op : chain.operators)
        codes.push_back(*op);
    // The groupings below go into this one tree side by side, so same() can be given it twice with
    // different roots.
    Tree tree;
    const int dialect = dialect_grouping(codes, tree);
    // Chains that mix "and" or "or" with comparisons are held against the usual levels instead of
    // the dialect's, and they leave this function inside that branch, so a chain gets at most one
    // warning.
    const bool logic =
        std::any_of(codes.begin(), codes.end(), is_and_or) && std::any_of(codes.begin(), codes.end(), is_comparison);
    if (logic) {
        const int usual = left_to_right_grouping(codes, usual_level, tree);
        // With "and" above the comparisons, "a = 1 and b = 2" is read as a = ((1 and b) = 2),
        // while the usual rule gives (a = 1) and (b = 2); that is reported. Where both rules agree
        // nothing is said.
        if (same(tree, dialect, tree, usual))
            return;
        // Cannot run past the end, because `logic` has already found an "and" or "or" in the
        // codes.
        const auto first = std::find_if(codes.begin(), codes.end(), is_and_or) - codes.begin();
        const Position op = chain.operators[static_cast<std::size_t>(first)];
        const std::string word(text_of(line, op, op + 1));
        program.add(index, offset_of(line, op), length_of(line, op), Severity::WARNING,
                    quoted(word) + " binds tighter than the comparisons: this is " +
                        spelled(line, chain, codes, tree, dialect, Parentheses::SHOWN) +
                        "; write the parentheses that say what is meant, as " +
                        spelled(line, chain, codes, tree, usual, Parentheses::NEEDED) + " for conditions joined by " +
                        quoted(word),
                    W_AND_OR);
        return;
    }
    const int plain = left_to_right_grouping(codes, dialect_level, tree);
    // Only the dialect's tree has to be regrouped. The other one already leans to the left within
    // a level, so differences that change no value are gone before the comparison.
    const int regrouped_dialect = regrouped(codes, tree, dialect);
    if (same(tree, regrouped_dialect, tree, plain))
        return;
    // Uses the tree before regrouping, because the warning should point at an operator in the
    // grouping the message spells out. The first operator stands in if no difference is found.
    const int differs = first_difference(tree, dialect, tree, plain);
    const Position op = chain.operators[static_cast<std::size_t>(differs < 0 ? 0 : differs)];
    program.add(index, offset_of(line, op), length_of(line, op), Severity::WARNING,
                "this is " + spelled(line, chain, codes, tree, dialect, Parentheses::SHOWN) +
                    ": when an operator arrives only the one operation before it is done, and the rest wait "
                    "until the end; for left to right write " +
                    spelled(line, chain, codes, tree, plain, Parentheses::NEEDED),
                W_CHAIN);
}

void chains(Program& program, std::size_t index) {
    const SourceLine& line = program.lines[index];
    std::vector<Chain> found;
    ChainReader reader(found);
    Position p = line.statements();
    while (*p != 0 && *p != TOKEN_REM) {
        // Labels and the targets of these keywords are no expressions and are stepped over whole.
        if (*p == TOKEN_LABEL || *p == TOKEN_GOTO || *p == TOKEN_GOSUB || *p == TOKEN_RESTORE) {
            p = next_line_item(p);
            continue;
        }
        const Position end = reader.chain(p);
        // An unchanged position means no operand starts here, so one unit is skipped; without that
        // the loop would stay on the same byte. Otherwise the walk resumes behind the chain, whose
        // inner chains have been collected already.
        p = end == p ? next_unit(p) : end;
    }
    for (const Chain& chain : found)
        judge_chain(program, index, chain);
}

// ---- for loops that wrap ---------------------------------------------------------------------------------

void wrapping_loop(Program& program, std::size_t index) {
    const SourceLine& line = program.lines[index];
    if (line.fails)
        return; // the error says what is wrong with the line
    Position p = line.statements();
    if (*p == TOKEN_LABEL)
        p = next_line_item(p);
    const Position keyword = p;
    // The tests go from left to right and stop at the first mismatch, so bytes behind the end of a
    // short line are not read. The variable takes p[1] to p[3], and the '=' must follow at once.
    if (*p != TOKEN_FOR || p[1] != TOKEN_VARIABLE || p[4] != '=')
        return;
    const auto start_span = exec::copy_token_span(p + 5, TOKEN_TO, 0);
    // The end of the span is where the search stopped, so this byte tells whether "to" was found
    // or the line ran out.
    const Position to = start_span.data() + start_span.size();
    if (*to != TOKEN_TO)
        return;
    const auto limit_span = exec::copy_token_span(to + 1, TOKEN_REM, TOKEN_STEP);
    const Position after_limit = limit_span.data() + limit_span.size();
    const auto start = constant_value(start_span);
    const auto limit = constant_value(limit_span);
    // Stays 1 when no step is written. It becomes empty when the written step is no constant, and
    // then nothing is reported.
    std::optional<std::int32_t> step = 1;
    const bool written_step = *after_limit == TOKEN_STEP;
    if (written_step)
        step = constant_value(exec::copy_token_span(after_limit + 1, TOKEN_REM, 0));
    // Nothing can be said unless the three values are known. Equal start and limit give no
    // direction to check.
    if (!start || !limit || !step || *start == *limit)
        return;
    // Widened to 64 bits, because the distance between two 32-bit values can reach 4294967295 and
    // the last value may lie outside 32 bits.
    const std::int64_t s = *start, l = *limit, d = *step;
    const bool down = s > l;
    const std::string range = std::to_string(s) + " to " + std::to_string(l);
    const std::string by = written_step ? "its step " + std::to_string(d) : "without a step it adds 1, which";
    std::string message;
    if (d == 0) {
        message = "'for' with step 0 never reaches its limit: the loop does not end";
    } else if (down && d > 0) {
        message = "'for' counts down from " + range + " (the start is above the limit), but " + by +
                  " moves away from the limit: it gets there only by wrapping round 32 bits" +
                  (written_step ? "" : "; write step -1");
    } else if (!down && d < 0) {
        message = "'for' counts up from " + range + ", but " + by +
                  " moves away from the limit: it gets there only by wrapping round 32 bits; the direction "
                  "comes from start and limit, not from the step";
    } else {
        // Right direction: the first value that reaches the limit must still fit in 32 bits.
        const std::int64_t distance = down ? s - l : l - s;
        const std::int64_t stride = down ? -d : d;
        // Division rounded up: the number of steps until the limit is reached or passed. For 1 to
        // 10 step 4 it is (9 + 3) / 4 = 3 and the last value is 13, which fits. For 0 to
        // 2147483647 step 2 it is 1073741824, and the last value 2147483648 does not fit.
        const std::int64_t passes = (distance + stride - 1) / stride;
        const std::int64_t last = s + passes * d;
        if (last >= INT32_MIN && last <= INT32_MAX)
            return;
        message = "'for' from " + range + " with step " + std::to_string(d) + " passes " +
                  (down ? "-2147483648" : "2147483647") +
                  " before it reaches the limit: it gets there only by wrapping round 32 bits";
    }
    program.add(index, offset_of(line, keyword), length_of(line, keyword), Severity::WARNING, message, W_FOR_WRAPS);
}

// ---- Blocks and loops -------------------------------------------------------------------------------------

enum class Block : std::uint8_t { IF, FOR, WHILE, REPEAT };

// An entry of the stack in Blocks. It keeps the line index and the place of the keyword, so a
// block still open at the end can be reported at its opening line.
struct Open {
    Block block;
    std::size_t line;
    std::size_t offset;
    std::size_t length;
};

// What the first statement of a line opens or closes.
struct Role {
    std::uint8_t code = 0;  // the statement's keyword byte; 0 when it is none of the block statements
    std::size_t offset = 0; // where the keyword stands
    std::size_t length = 1;
    bool labelled = false;
    bool block_if = false;       // an "if" with nothing after its condition
    bool empty_then = false;     // "if ... then" with nothing after "then"
    bool else_with_more = false; // "else" with statements after it
};

Role role_of_loaded(const SourceLine& line) {
    Role role;
    Position p = line.statements();
    if (*p == TOKEN_LABEL) {
        role.labelled = true;
        p = next_line_item(p);
    }
    // Set to whatever byte comes first, block statement or not; line_role passes over the codes it
    // does not know.
    role.code = *p;
    role.offset = offset_of(line, p);
    role.length = length_of(line, p);
    if (*p == TOKEN_IF) {
        role.block_if = true;
        // Looks for the first "then". Without one the "if" is a block if; with one, only what
        // follows it decides whether it is left empty. A remark counts as nothing.
        for (Position q = p; *q != 0 && *q != TOKEN_REM; q = next_line_item(q)) {
            if (*q == TOKEN_THEN) {
                role.block_if = false;
                role.empty_then = q[1] == 0 || q[1] == TOKEN_REM;
                break;
            }
        }
    }
    if (*p == TOKEN_ELSE)
        role.else_with_more = p[1] != 0 && p[1] != TOKEN_REM;
    return role;
}

// A line that does not load: what its first keyword means, so that a block it opens or closes is not
// reported once more as left open.
Role role_of_refused(const SourceLine& line) {
    Role role;
    const auto& tokens = line.scan.tokens;
    // Works from the scanned source tokens, not from the loaded line. Console keywords are turned
    // away before their code is compared with the statement codes.
    if (tokens.empty() || tokens[0].kind != SourceKind::KEYWORD || tokens[0].keyword.console)
        return role;
    role.labelled = line.scan.has_label;
    role.code = tokens[0].keyword.code;
    role.offset = tokens[0].begin;
    role.length = tokens[0].end - tokens[0].begin;
    if (role.code == TOKEN_END && tokens.size() > 1 && tokens[1].kind == SourceKind::KEYWORD &&
        tokens[1].keyword.code == TOKEN_IF)
        role.code = TOKEN_ENDIF; // "end if"
    // An "if" refused at a statement after its condition was meant as a single-line if.
    if (role.code == TOKEN_IF)
        role.block_if =
            line.scan.refusal != Refusal::PLACEMENT &&
            std::none_of(tokens.begin(), tokens.end(), [](const SourceToken& token) {
                return token.kind == SourceKind::KEYWORD && !token.keyword.console && token.keyword.code == TOKEN_THEN;
            });
    return role;
}

std::string_view opener_name(Block block) {
    switch (block) {
    case Block::IF: return "block 'if'";
    case Block::FOR: return "'for'";
    case Block::WHILE: return "'while'";
    case Block::REPEAT: return "'repeat'";
    }
    return {};
}

// Follows the opening and closing statements with a stack. The stack is not emptied at the end of
// run(), so an object serves for one run.
class Blocks {
  public:
    explicit Blocks(Program& program) : program_(program) {}

    void run() {
        for (std::size_t i = 0; i < program_.lines.size(); ++i) {
            const SourceLine& line = program_.lines[i];
            // Refused lines take part as well. If they were skipped, a refused "for" would make
            // its "next" look like one without a loop.
            const Role role = line.loaded ? role_of_loaded(line) : role_of_refused(line);
            // A refused line has its error; its role only keeps the blocks in step.
            quiet_ = !line.loaded;
            line_role(i, role);
            quiet_ = false;
            // Comes after line_role, so a line's first statement is already on the stack when the
            // closers further along are checked.
            if (line.loaded)
                inner_closers(i);
        }
        // What is left on the stack was not closed anywhere, and is reported in the order it was
        // opened.
        for (const Open& open : stack_)
            left_open(open);
    }

  private:
    void warn(std::size_t line, std::size_t offset, std::size_t length, std::string message) {
        if (quiet_)
            return;
        program_.add(line, offset, length, Severity::WARNING, std::move(message), W_BLOCKS);
    }

    // The innermost open block of `block` from the top, and whether a block if stands between it and the
    // top (then a closing statement inside that if only goes on with the loop, as "continue" would).
    std::optional<std::size_t> innermost(Block block, bool& inside_if) const {
        // Counts only the entries above the one found. A search for an IF stops at the first it
        // meets, so then this stays false.
        inside_if = false;
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].block == block)
                return i;
            inside_if |= stack_[i].block == Block::IF;
        }
        return std::nullopt;
    }

    void close(std::size_t line, const Role& role, Block block, std::string_view what, std::string_view opener,
               std::string_view consequence) {
        bool inside_if = false;
        const auto found = innermost(block, inside_if);
        if (!found) {
            warn(line, role.offset, role.length,
                 quoted(what) + " with no " + std::string(opener) + " open: " + std::string(consequence));
            return;
        }
        // Takes out this entry alone and leaves those above it. In for, if, next, endif, next the
        // first "next" finds the IF above the FOR and leaves the loop open; "endif" removes the
        // IF, and the second "next" closes the loop.
        if (!inside_if || block == Block::IF)
            stack_.erase(stack_.begin() + static_cast<long>(*found));
    }

    void line_role(std::size_t line, const Role& role) {
        auto open = [&](Block block) { stack_.push_back({block, line, role.offset, role.length}); };
        switch (role.code) {
        case TOKEN_IF:
            // An "if ... then" with nothing behind it is pushed as well, although it is no block
            // if. The "endif" written for it then finds its partner and draws no second warning.
            if (role.block_if || role.empty_then)
                open(Block::IF);
            if (role.empty_then)
                warn(line, role.offset, role.length,
                     "'if ... then' with nothing after 'then' is no block if: the lines after it run either way; "
                     "a block if has nothing after its condition");
            break;
        case TOKEN_FOR: open(Block::FOR); break;
        case TOKEN_WHILE: open(Block::WHILE); break;
        case TOKEN_REPEAT: open(Block::REPEAT); break;
        case TOKEN_ELSE: {
            bool inside_if = false;
            // "else" looks for an open IF but leaves it on the stack, since the "endif" still has
            // to close it.
            if (!innermost(Block::IF, inside_if))
                warn(line, role.offset, role.length,
                     "'else' with no block 'if' open: when it runs, the lines up to the next 'endif' are skipped");
            else if (role.else_with_more)
                warn(line, role.offset, role.length,
                     "statements after 'else' at the start of a line make it no block else: they never run, and "
                     "the lines below run whether the condition held or not; put them on the next line");
            if (role.labelled)
                hidden(line, role, "a false 'if'");
            break;
        }
        case TOKEN_ENDIF:
            // The innermost IF is closed even when loops opened after it are still on the stack;
            // those stay open for their own closers.
            close(line, role, Block::IF, "endif", "block 'if'", "it ends nothing");
            if (role.labelled)
                hidden(line, role, "a false 'if'");
            break;
        case TOKEN_NEXT: close(line, role, Block::FOR, "next", "'for'", "it raises \"Loop\" when it runs"); break;
        case TOKEN_WEND:
            close(line, role, Block::WHILE, "wend", "'while'", "it raises \"Loop\" when it runs");
            if (role.labelled)
                hidden(line, role, "a false 'while'");
            break;
        case TOKEN_UNTIL:
            close(line, role, Block::REPEAT, "until", "'repeat'", "it raises \"Loop\" when it runs");
            break;
        default: break;
        }
    }

    void hidden(std::size_t line, const Role& role, std::string_view search) {
        warn(line, role.offset, role.length,
             "the label in front hides this line from the search that " + std::string(search) +
                 " makes, which looks at the first statement of each line; put the label on a line of its own");
    }

    // "next", "wend" and "until" after "then" or "else": they go on with an open loop, or raise "Loop".
    void inner_closers(std::size_t line_index) {
        const SourceLine& line = program_.lines[line_index];
        Position p = line.statements();
        // The statement at the start of the line was handled by line_role, so only an item
        // directly after "then" or "else" is looked at below.
        if (*p == TOKEN_LABEL)
            p = next_line_item(p);
        std::uint8_t previous = 0; // the code of the item before, 0 for operands
        for (Position q = p; *q != 0 && *q != TOKEN_REM; q = next_line_item(q)) {
            const std::uint8_t before = previous;
            previous = *q == TOKEN_VARIABLE || *q == TOKEN_NUMBER || *q == '"' ? 0 : *q;
            if (before != TOKEN_THEN && before != TOKEN_ELSE)
                continue;
            Block block;
            std::string_view what, opener;
            switch (*q) {
            case TOKEN_NEXT: block = Block::FOR, what = "next", opener = "'for'"; break;
            case TOKEN_WEND: block = Block::WHILE, what = "wend", opener = "'while'"; break;
            case TOKEN_UNTIL: block = Block::REPEAT, what = "until", opener = "'repeat'"; break;
            default: continue;
            }
            bool inside_if = false;
            // The stack is left as it is: a closer on a conditional path may not run, so the loop
            // still needs its own closing line, as with "if a then next" followed later by "next".
            if (!innermost(block, inside_if))
                warn(line_index, offset_of(line, q), length_of(line, q),
                     quoted(what) + " with no " + std::string(opener) + " open: it raises \"Loop\" when it runs");
        }
    }

    // Each kind has its own consequence, as an unclosed loop body and a skipped search end
    // differently when the program runs.
    void left_open(const Open& open) {
        std::string message(opener_name(open.block));
        switch (open.block) {
        case Block::IF:
            message += " is never closed by 'endif': when its condition is false, the rest of the program is skipped";
            break;
        case Block::FOR: message += " is never closed by 'next': its body runs once"; break;
        case Block::WHILE:
            message += " is never closed by 'wend': when its condition is false, the run ends there";
            break;
        case Block::REPEAT: message += " is never closed by 'until': its body runs once"; break;
        }
        warn(open.line, open.offset, open.length, message);
    }

    Program& program_;
    std::vector<Open> stack_;
    bool quiet_ = false;
};

} // namespace

void find_line_warnings(Program& program) {
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        const SourceLine& line = program.lines[i];
        // The passes read the loaded tokens and turn positions into places in the source, so a
        // line must have both.
        if (!line.loaded || !line.mapped)
            continue;
        missing_operators(program, i);
        data_items(program, i);
        chains(program, i);
        wrapping_loop(program, i);
    }
}

// Needs the whole program at once, since a block may be closed many lines below its opening. A
// fresh Blocks starts with an empty stack.
void find_structure_warnings(Program& program) {
    Blocks(program).run();
}

} // namespace corvane::driver::check
