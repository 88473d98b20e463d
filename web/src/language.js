// The dialect's highlighting for CodeMirror: a stream mode over one line at a time, as every construct of
// the dialect lives on one line. The keyword lists come from the interpreter's own keyword tables
// (build.mjs reads them at build time).
import { StreamLanguage } from '@codemirror/language';
import { statements, functions, operators, consoleWords } from 'corvane:keywords';

const statementSet = new Set(statements);
const operatorSet = new Set(operators);
const consoleSet = new Set(consoleWords);
// Function names without their "(", which may follow after blanks.
const functionSet = new Set(functions.map((name) => name.slice(0, -1)));

const NAME = /^[A-Za-z][A-Za-z0-9_.#$]*/;

export const corvaneLanguage = StreamLanguage.define({
  name: 'corvane',
  startState: () => ({ lineStart: true }),
  token(stream, state) {
    if (stream.sol()) state.lineStart = true;
    if (stream.eatSpace()) return null;
    const first = state.lineStart;
    state.lineStart = false;
    if (first && stream.pos === 0 && stream.match(/^#!.*/)) return 'meta';
    if (stream.peek() === "'") {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.match(/^"[^"]*"?/)) return 'string';
    if (stream.match(/^\d+/)) return 'number';
    if (stream.match(/^(==|!=|=!|<=|=<|>=|=>)/)) return 'operator';
    if (stream.match(/^[=!<>]{2}/)) return 'invalid';
    if (stream.match(/^[-+*/=<>!]/)) return 'operator';
    const word = stream.match(NAME);
    if (word) {
      const text = word[0].toLowerCase();
      if (text === 'rem') {
        stream.skipToEnd();
        return 'comment';
      }
      // The name before the first colon of a line is its label.
      if (first && stream.peek() === ':') return 'labelName';
      if (functionSet.has(text) && stream.match(/^\s*(?=\()/, false)) return 'variableName.function';
      if (consoleSet.has(text)) return 'keyword.special';
      if (statementSet.has(text)) return 'keyword';
      if (operatorSet.has(text)) return 'operatorKeyword';
      return text.endsWith('$') ? 'variableName.special' : 'variableName';
    }
    stream.next();
    return null;
  },
  languageData: { commentTokens: { line: "'" } },
});
