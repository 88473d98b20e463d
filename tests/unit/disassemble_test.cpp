// The compiled form of typical lines, as the disassembler prints it: which instructions a line becomes, with
// which operands. A change in what the compiler makes of these lines shows here first.
#include "compiler/compiled.h"
#include "machine/eval.h"
#include "machine/exec.h"
#include "machine/exec_internal.h"
#include "compiler/opcodes.h"
#include "program/line_store.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace corvane;

// In the table of lines the rows together form one program, so a dump depends on the rows before
// it: its line number, the slot after each "@" (names are numbered from 1 as they first appear)
// and its targets. A row put in the middle therefore changes the expected text of the rows after
// it.
struct DumpCase {
    const char* source;
    const char* dump; // what disassemble_line prints for the line, planned within the whole table's program
};

// The program lines, the compiled expressions, the name table and the variable table are global,
// so each test starts by clearing them and ends by dropping what it stored. The helpers go
// together: load() stores the lines, then dump_of() or bytes_of() asks exec::planned_program() for
// a line's instructions and turns them into text that can be compared.
class DisassembleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program::free_program_lines();
        eval::forget_compiled();
        // With a fresh name table the slots count from 1 again in each test. The expected dumps
        // rely on this: "x%@1" holds only if x is the first name the test brings in.
        variables::create_name_table();
        variables::reset_variable_table();
    }
    void TearDown() override {
        exec::reset_line_plans(); // drops the programs before their lines go
        program::free_program_lines();
    }

    // Stores the lines as a program (line numbers from 1) and makes ready for planning.
    static void load(const std::vector<const char*>& sources) {
        std::uint16_t number = 0;
        for (const char* source : sources) {
            std::vector<std::uint8_t> tokens;
            // A failed ASSERT returns from load() only, not from the test that called it. The
            // lines stored so far stay, and the caller goes on with a shorter program.
            ASSERT_TRUE(tokenizer::tokenize_line(source, tokens)) << source;
            program::append_line(tokens, ++number);
        }
        exec::reset_line_plans();
    }
    // The bytes of a line's instructions in hexadecimal, one instruction a line (empty without a program).
    static std::string bytes_of(const eval::LineProgram* program) {
        std::string text;
        // A line without a program gives the empty text, so two such lines compare as equal and a
        // line that has lost or gained its program compares as different.
        if (program == nullptr)
            return text;
        for (std::size_t k = 0; k < program->count; ++k) {
            const eval::Instruction& instruction = program->code()[k];
            // Reading an object through unsigned char is allowed for any type, so the whole
            // instruction can be compared, operands included, without naming its fields.
            const auto* byte = reinterpret_cast<const unsigned char*>(&instruction);
            for (std::size_t i = 0; i < sizeof instruction; ++i) {
                // Two hexadecimal digits and the terminating zero fit in these four characters.
                // The "%02x" keeps a leading zero, so byte 7 gives "07" and each byte takes
                // exactly two digits; without it different byte sequences could give the same
                // text.
                char digits[4];
                std::snprintf(digits, sizeof digits, "%02x", byte[i]);
                text += digits;
            }
            // The break after each instruction makes a failed comparison show which instruction
            // differs.
            text += '\n';
        }
        return text;
    }
    static std::string dump_of(const program::ProgramLine* line) {
        // The line must be one that planning gives a program, because the result is dereferenced
        // here; bytes_of() is the helper that takes a null program.
        return eval::disassemble_line(*line, *exec::planned_program(line));
    }
};

TEST_F(DisassembleTest, TypicalLinesCompileToTheirPinnedForm) {
    const DumpCase rows[] = {
        {"x = x + 1", "line 1: LET x%=x% + 1\n"
                      "    0  ADD_VK_STORE_NL          x%@1, 1 -> x%@1, then line 2\n"},
        {"if x > 8 then y = y + 1 else y = 0", "line 2: IF x% > 8 THEN LET y%=y% + 1 ELSE LET y%=0\n"
                                               "    0  GREATER_VK_JUMP          x%@1, 8 else -> 2\n"
                                               "    1  ADD_VK_STORE_NL          y%@2, 1 -> y%@2, then line 3\n"
                                               "    2  COPY_CONSTANT_NL         0 -> y%@2, then line 3\n"},
        {"dim a[10], sn[20]", "line 3: DIM a%[10],sn%[20]\n"
                              "    0  CONST                    10\n"
                              "    1  DIM                      a%[]@3\n"
                              "    2  RAISE                    Syntax\n"},
        {"for i = 1 to 10 step 2", "line 4: FOR i%=1 TO 10 STEP 2\n"
                                   "    0  FOR_ROOM\n"
                                   "    1  CONST                    0\n"
                                   "    2  CONST                    1\n"
                                   "    3  FOR_START                i%@5\n"
                                   "    4  CONST                    10\n"
                                   "    5  CONST                    2\n"
                                   "    6  FOR                      i%@5 with step\n"},
        {"a[i] = 0", "line 5: LET a%[i%]=0\n"
                     "    0  STORE_CONSTANT_AT_NL     0 -> a%[]@3 index i%@5, then line 6\n"},
        {"a[j + 1] = a[j]", "line 6: LET a%[j% + 1]=a%[j%]\n"
                            "    0  SHIFT_ELEMENT_NL         a%[]@3 index j%@6 -> index j%@6 + 1, then line 7\n"},
        {"n = sn[sp] * 2", "line 7: LET n%=sn%[sp%] * 2\n"
                           "    0  LOAD_ELEMENT_AT          sn%[]@4 index sp%@8\n"
                           "    1  MULTIPLY_K_STORE_NN      2 -> n%@7, then line 8\n"},
        {"next", "line 8: NEXT \n"
                 "    0  NEXT\n"},
        {"while a[j] > v", "line 9: WHILE a%[j%] > v%\n"
                           "    0  WHILE_ENTER\n"
                           "    1  LESS_EQUAL_EV_JUMP_NL    a%[]@3 index j%@6, v%@9 else line 10\n"
                           "    2  WHILE_LEAVE\n"},
        {"j = j - 1", "line 10: LET j%=j% - 1\n"
                      "    0  SUBTRACT_VK_STORE_NW     j%@6, 1 -> j%@6, then line 11\n"},
        {"wend", "line 11: WEND \n"
                 "    0  WEND\n"},
        {"t = (i * j) mod 17", "line 12: LET t%=(i% * j%) MOD 17\n"
                               "    0  MOD_OF_MULTIPLY_VV_STORE_NL i%@5, j%@6 mod 17 -> t%@10, then line 13\n"},
        {"s$ = s$ + chr$(97 + i)", "line 13: LET s$=s$ + CHR$( 97 + i%)\n"
                                   "    0  CONST                    97\n"
                                   "    1  ADD_V                    i%@5\n"
                                   "    2  STR_RIGHT_NATIVE         chr$( level 1 numbers 1\n"
                                   "    3  STR_APPEND_VAR           s$@11\n"
                                   "    4  NEXT_LINE                line 14\n"},
        {"t$ = \"<\" + s$ + \">\"", "line 14: LET t$=\"<\" + s$ + \">\"\n"
                                    "    0  STR_SET_LITERAL          level 1 \"<\"\n"
                                    "    1  STR_RIGHT_VAR            level 1 s$@11\n"
                                    "    2  STR_APPEND               level 1\n"
                                    "    3  STR_RIGHT_LITERAL        level 1 \">\"\n"
                                    "    4  STR_APPEND               level 1\n"
                                    "    5  STORE_CONVERTED_TEXT     t$@12\n"
                                    "    6  NEXT_LINE                line 15\n"},
        {"if t$ == \"abc\" then goto done", "line 15: IF t$ == \"abc\" THEN GOTO done\n"
                                            "    0  STR_SET_VAR              level 1 t$@12\n"
                                            "    1  STR_RIGHT_LITERAL        level 1 \"abc\"\n"
                                            "    2  STR_COMPARE              level 1 ==\n"
                                            "    3  STR_VALUE                level 1\n"
                                            "    4  JUMP_IF_FALSE            else -> 6\n"
                                            "    5  GOTO                     at 13\n"
                                            "    6  NEXT_LINE                line 16\n"},
        {"k = pos(s$, \"xyz\") + length(t$)", "line 16: LET k%= POS( s$,\"xyz\") + LENGTH( t$)\n"
                                              "    0  STR_ARG_VAR              level 1 argument 0 s$@11\n"
                                              "    1  STR_ARG_LITERAL          level 1 argument 1 \"xyz\"\n"
                                              "    2  CALL_NATIVE              pos( level 1 numbers 0\n"
                                              "    3  STR_ARG_VAR              level 1 argument 0 t$@12\n"
                                              "    4  CALL_NATIVE              length( level 1 numbers 0\n"
                                              "    5  ADD\n"
                                              "    6  STORE_NUMBER             k%@13\n"
                                              "    7  NEXT_LINE                line 17\n"},
        {"e = available(1) + x", "line 17: LET e%= AVAILABLE( 1) + x%\n"
                                 "    0  CONST                    1\n"
                                 "    1  CALL_NATIVE              available( level 1 numbers 1\n"
                                 "    2  ADD_V_STORE_NL           x%@1 -> e%@14, then line 18\n"},
        {"done: gosub done", "line 18: DONE: GOSUB done\n"
                             "    0  GOSUB                    at 8\n"},
        {"print x; s$, \"!\"", "line 19: PRINT x%;s$,\"!\"\n"
                               "    0  LOAD                     x%@1\n"
                               "    1  PRINT_NUMBER             ';'\n"
                               "    2  STR_SET_VAR              level 1 s$@11\n"
                               "    3  PRINT_TEXT               ','\n"
                               "    4  STR_SET_LITERAL          level 1 \"!\"\n"
                               "    5  PRINT_TEXT               end\n"
                               "    6  PRINT                    end\n"
                               "    7  NEXT_LINE                line 20\n"},
        {"if x == 0 then return", "line 20: IF x% == 0 THEN RETURN \n"
                                  "    0  EQUAL_VK_JUMP_NL         x%@1, 0 else line 21\n"
                                  "    1  RETURN\n"
                                  "    2  NEXT_LINE                line 21\n"},
        {"read x, k", "line 21: READ x%,k%\n"
                      "    0  READ_DATA                x%@1\n"
                      "    1  READ_DATA                k%@13\n"
                      "    2  NEXT_LINE                line 22\n"},
        {"input \"n? \", a[x]", "line 22: INPUT \"n? \",a%[x%]\n"
                                "    0  STR_SET_LITERAL          level 1 \"n? \"\n"
                                "    1  PROMPT                   with TAB\n"
                                "    2  LOAD                     x%@1\n"
                                "    3  CHECK_INDEX              a%[]@3\n"
                                "    4  INPUT                    a%[]@3 indexed\n"
                                "    5  NEXT_LINE                line 23\n"},
        {"open #1, t$, \"w\"", "line 23: OPEN 1,t$,\"w\"\n"
                               "    0  CONST                    1\n"
                               "    1  CLOSE_FOR_OPEN\n"
                               "    2  STR_SET_VAR              level 1 t$@12\n"
                               "    3  KEEP_TEXT\n"
                               "    4  STR_SET_LITERAL          level 1 \"w\"\n"
                               "    5  OPEN\n"
                               "    6  NEXT_LINE                line 24\n"},
        {"print# 1, s$; k", "line 24: PRINT# 1,s$;k%\n"
                            "    0  CONST                    1\n"
                            "    1  CHANNEL_CHECK\n"
                            "    2  STR_SET_VAR              level 1 s$@11\n"
                            "    3  PRINT_TEXT               ';'\n"
                            "    4  LOAD                     k%@13\n"
                            "    5  PRINT_NUMBER             end\n"
                            "    6  PRINT_CHANNEL            end\n"
                            "    7  NEXT_LINE                line 25\n"},
        {"locate x, , 1", "line 25: LOCATE x%,,1\n"
                          "    0  LOAD                     x%@1\n"
                          "    1  CONST                    1\n"
                          "    2  CONSOLE                  locate arguments #-#\n"
                          "    3  NEXT_LINE                line 26\n"},
        {"if x > 1 then print \"x\"; else y = 1", "line 26: IF x% > 1 THEN PRINT \"x\"; ELSE LET y%=1\n"
                                                  "    0  GREATER_VK_JUMP          x%@1, 1 else -> 5\n"
                                                  "    1  STR_SET_LITERAL          level 1 \"x\"\n"
                                                  "    2  PRINT_TEXT               ';'\n"
                                                  "    3  PRINT                    ';'\n"
                                                  "    4  NEXT_LINE                line 27\n"
                                                  "    5  COPY_CONSTANT_NL         1 -> y%@2, then line 27\n"},
        {"if a[x] <= 300 then y = 1", "line 27: IF a%[x%] <= 300 THEN LET y%=1\n"
                                      "    0  LESS_EQUAL_EK_JUMP_NL    a%[]@3 index x%@1, 300 else line 28\n"
                                      "    1  COPY_CONSTANT_NL         1 -> y%@2, then line 28\n"},
        // A constant that does not fit half an operand keeps the element read apart.
        {"if a[x] < 40000 then y = 2", "line 28: IF a%[x%] < 40000 THEN LET y%=2\n"
                                       "    0  LOAD_ELEMENT_AT          a%[]@3 index x%@1\n"
                                       "    1  LESS_K_JUMP_NL           40000 else line 29\n"
                                       "    2  COPY_CONSTANT_NL         2 -> y%@2, then line 29\n"},
        {"u = u + x", "line 29: LET u%=u% + x%\n"
                      "    0  ADD_VV_STORE             u%@15, x%@1 -> u%@15\n"
                      "    1  LAST_LINE_DONE\n"},
    };
    // load() takes plain source texts, so the first column is copied out. Only pointers are
    // copied; the texts are string literals and outlive both vectors.
    std::vector<const char*> sources;
    for (const DumpCase& row : rows)
        sources.push_back(row.source);
    load(sources);
    // Lines were appended in table order, so walking the list and the table in step pairs each row
    // with its own line.
    const program::ProgramLine* line = program::first_line;
    for (const DumpCase& row : rows) {
        SCOPED_TRACE(row.source);
        // If load() stopped early there are fewer lines than rows. This check then ends the test
        // before dump_of() would dereference a null line.
        ASSERT_NE(line, nullptr);
        // An EXPECT rather than an ASSERT, so one run shows each row whose form has changed. The
        // left side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(dump_of(line), row.dump);
        line = line->next;
    }
}

// Expressions that statements evaluate by themselves (a print item here), translated on their first use. An
// expression that reports an error ends in a RAISE of it, after what runs before the error.
TEST_F(DisassembleTest, ExpressionsTranslateToTheirPinnedForm) {
    // These lines are never run here. They bring in x, s$ and d[] in this order, which gives them
    // the slots 1, 2 and 3 that the expected dumps below name.
    load({"x = 1", "s$ = \"\"", "d[1] = 0"});
    // Unlike the lines above, each row stands alone and ends by handing over a value: END after a
    // number, END_TEXT after a string. In the first row x + 1 and the multiplication by 3 carry
    // their constants as operands, while the last subtraction takes both sides from earlier
    // instructions. The row "a" + 1 still translates; its error is an instruction that is reached
    // only after the literal has been set.
    const DumpCase rows[] = {
        {"(x + 1) * 3 - d[x]", "expression: (x% + 1) * 3 - d%[x%]\n"
                               "    0  ADD_VK                   x%@1, 1\n"
                               "    1  MULTIPLY_K               3\n"
                               "    2  LOAD_ELEMENT_AT          d%[]@3 index x%@1\n"
                               "    3  SUBTRACT\n"
                               "    4  END\n"},
        {"mid$(s$, x, 3) + \"!\"", "expression: MID$( s$,x%,3) + \"!\" (string)\n"
                                   "    0  STR_ARG_VAR              level 1 argument 0 s$@2\n"
                                   "    1  LOAD                     x%@1\n"
                                   "    2  CONST                    3\n"
                                   "    3  STR_SET_NATIVE           mid$( level 1 numbers 2\n"
                                   "    4  STR_RIGHT_LITERAL        level 1 \"!\"\n"
                                   "    5  STR_APPEND               level 1\n"
                                   "    6  END_TEXT\n"},
        {"-x shl 2 <= not x", "expression: - x% SHL 2 <= NOT x%\n"
                              "    0  LOAD                     x%@1\n"
                              "    1  NEGATE\n"
                              "    2  SHL_K                    2\n"
                              "    3  LOAD                     x%@1\n"
                              "    4  NOT\n"
                              "    5  LESS_EQUAL\n"
                              "    6  END\n"},
        {"\"a\" + 1", "expression: \"a\" + 1\n"
                      "    0  STR_SET_LITERAL          level 1 \"a\"\n"
                      "    1  RAISE                    Syntax\n"},
    };
    for (const DumpCase& row : rows) {
        SCOPED_TRACE(row.source);
        // Declared inside the loop because both the expression's span and the lookup below refer
        // to these bytes, which have to stay in place until the row has been compared.
        std::vector<std::uint8_t> tokens;
        // The tokenizer works on whole lines, so the expression is put behind a "print" to make it
        // a statement.
        ASSERT_TRUE(tokenizer::tokenize_line(std::string("print ") + row.source, tokens));
        // Cuts the bare expression out of the line by leaving off two bytes in front, taken by the
        // "print" prefix, and one at the end. For a line of 10 tokens bytes this is bytes 2 to 8,
        // a length of 10 - 3 = 7.
        const std::span<const std::uint8_t> expression(tokens.data() + 2, tokens.size() - 3);
        const eval::CompiledExpression* compiled = eval::find_compiled(expression);
        // The next line dereferences the result, so a missing translation must end the test here.
        ASSERT_NE(compiled, nullptr);
        EXPECT_EQ(eval::disassemble_expression(expression, *compiled), row.dump);
        eval::forget_compiled(); // the next row's tokens may lie at the same address
    }
}

// A line's instructions stay as they were compiled while the program runs: after loops, a subroutine and a while
// whose "wend" goes straight back into its condition, every line's program equals a fresh compilation of it.
TEST_F(DisassembleTest, RunningLeavesEveryInstructionAsCompiled) {
    // For i = 1, 2 and 3 the inner loop counts j up to i and the subroutine adds it, so s becomes
    // 1 + 2 + 3 = 6. The "end" keeps the run from falling into the subroutine that follows it.
    load({"s = 0", "for i = 1 to 3", "j = 0", "while j < i", "j = j + 1", "wend", "gosub add", "next", "end",
          "add: s = s + j", "return"});
    exec::execute_program();
    // The top bit of the returned value is masked off; the other 15 bits are the index into
    // variable_table.
    const std::uint16_t s = variables::find_variable("s", variables::SlotType::NUMBER) & 0x7FFF;
    // Without this check a run that stopped early would leave later lines unexecuted, and the
    // comparison below would pass without showing anything about them. Only the full three rounds
    // give 6.
    ASSERT_EQ(variables::variable_table[s].number, 6) << "the program ran to its end";
    // The instructions are kept as text because reset_line_plans() drops the programs themselves,
    // so the copies must be complete before it is called.
    std::vector<std::string> after_run;
    for (const program::ProgramLine* line = program::first_line; line != nullptr; line = line->next)
        after_run.push_back(bytes_of(exec::planned_program(line)));
    // Forces planned_program() to compile again in the second loop. Without it the loop would
    // compare the used instructions with themselves.
    exec::reset_line_plans();
    // Counts from 0 as an index into after_run and is not the program's line number. Both loops
    // walk the same unchanged list, so every index has an entry.
    std::size_t number = 0;
    for (const program::ProgramLine* line = program::first_line; line != nullptr; line = line->next, ++number) {
        SCOPED_TRACE(tokenizer::list_line(line->token_string()));
        // Each byte of the instructions must match, so a run that rewrote an opcode or an operand
        // in place would show here even if the program's result were right.
        EXPECT_EQ(after_run[number], bytes_of(exec::planned_program(line)));
    }
}

} // namespace
