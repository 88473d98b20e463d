// Loads the Corvane extension's TextMate grammar into the grammar engine VS Code uses (vscode-textmate on the
// Oniguruma regular expressions), then checks that
//  - every example program tokenizes line by line without an exception, every character of every line lies
//    in a token, no character but a blank is left without a scope of its own, and nothing is marked invalid;
//  - each line of ../highlight_cases.json gets the expected scopes;
//  - the problem matcher of the extension reads the checker's lines and passes over its source and caret lines;
//  - the extension's first-line pattern takes the programs that run corvane.
// Usage: node grammar_test.js [SOURCE_ROOT]; exit status 1 when a check fails.
'use strict';

const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const vsctm = require('vscode-textmate');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', '..'));
const extensionDir = path.join(root, 'editors', 'vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(extensionDir, 'package.json'), 'utf8'));
const ROOT_SCOPE = 'source.corvane';

const failures = [];
let checks = 0;
function check(ok, message) {
    ++checks;
    if (!ok)
        failures.push(message);
}

async function loadGrammar() {
    const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
    await oniguruma.loadWASM({data: wasm});
    const onigLib = Promise.resolve({
        createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
        createOnigString: (text) => new oniguruma.OnigString(text),
    });
    const contributed = manifest.contributes.grammars.find((g) => g.language === 'corvane');
    const grammarPath = path.join(extensionDir, contributed.path);
    const registry = new vsctm.Registry({
        onigLib,
        loadGrammar: async (scopeName) =>
            scopeName === contributed.scopeName
                ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
                : null,
    });
    const grammar = await registry.loadGrammar(contributed.scopeName);
    if (!grammar)
        throw new Error(`the grammar ${contributed.scopeName} did not load`);
    return grammar;
}

// Tokenizes a whole document; gives one token list per line.
function tokenizeDocument(grammar, lines) {
    let stack = vsctm.INITIAL;
    return lines.map((line) => {
        const result = grammar.tokenizeLine(line, stack);
        stack = result.ruleStack;
        return result.tokens;
    });
}

function scopesAt(tokens, index) {
    const token = tokens.find((t) => t.startIndex <= index && index < t.endIndex);
    return token ? token.scopes : null;
}

function checkExamples(grammar) {
    const dir = path.join(root, 'examples');
    const names = fs.readdirSync(dir).filter((n) => n.endsWith('.bas')).sort();
    check(names.length > 0, `no example programs found in ${dir}`);
    for (const name of names) {
        const lines = fs.readFileSync(path.join(dir, name), 'utf8').replace(/\n$/, '').split(/\r?\n/);
        let tokenLists;
        try {
            tokenLists = tokenizeDocument(grammar, lines);
        } catch (error) {
            check(false, `${name}: tokenizing threw ${error.stack}`);
            continue;
        }
        lines.forEach((line, i) => {
            const where = `examples/${name}:${i + 1}`;
            const tokens = tokenLists[i];
            let end = 0;
            for (const t of tokens) {
                check(t.startIndex === end, `${where}: tokens leave a gap at column ${end + 1}`);
                end = t.endIndex;
            }
            check(end >= line.length, `${where}: tokens stop at column ${end + 1} of ${line.length}`);
            for (let c = 0; c < line.length; ++c) {
                const scopes = scopesAt(tokens, c) || [];
                if (!/\s/.test(line[c]))
                    check(scopes.length > 1, `${where}:${c + 1}: '${line[c]}' has no scope of its own`);
                check(!scopes.some((s) => s.startsWith('invalid.')),
                      `${where}:${c + 1}: '${line[c]}' is marked ${scopes.join(' ')}`);
            }
        });
    }
    return names.length;
}

function checkCases(grammar) {
    const table = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'highlight_cases.json'), 'utf8'));
    const lines = table.lines.map((entry) => entry.line);
    const tokenLists = tokenizeDocument(grammar, lines);
    table.lines.forEach((entry, i) => {
        for (const [text, , scope, nth = 1] of entry.checks) {
            if (scope === null)
                continue;
            let start = -1;
            for (let k = 0; k < nth; ++k)
                start = entry.line.indexOf(text, start + 1);
            if (start < 0) {
                check(false, `case line ${i + 1}: '${text}' (${nth}) is not in "${entry.line}"`);
                continue;
            }
            for (let c = start; c < start + text.length; ++c) {
                const scopes = scopesAt(tokenLists[i], c) || [];
                check(scopes[0] === ROOT_SCOPE && scopes.includes(scope),
                      `"${entry.line}": '${entry.line[c]}' at column ${c + 1} of '${text}' has ` +
                      `[${scopes.join(' ')}], not ${scope}`);
            }
        }
    });
    return table.lines.length;
}

function checkProblemMatcher() {
    const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'corvane');
    const pattern = matcher.pattern;
    const regexp = new RegExp(pattern.regexp);
    // [line, null when the matcher must pass over it, else the file, line, column, severity, message, code]
    const samples = [
        ['prog.bas:3:5: error: unknown word "prnt"', 'prog.bas', '3', '5', 'error', 'unknown word "prnt"', undefined],
        ['   3 | prnt x', null],
        ['     |     ^', null],
        ['prnt x', null],
        ['    ^', null],
        ['examples/menu.bas:27:11: warning: label "draw" is never used [unused-label]',
         'examples/menu.bas', '27', '11', 'warning', 'label "draw" is never used', 'unused-label'],
        ['/home/me/my progs/a b.bas:120:1: warning: x [a.b_c]', '/home/me/my progs/a b.bas', '120', '1', 'warning', 'x', 'a.b_c'],
        ['C:\\progs\\t.bas:1:2: error: missing ) [not a code]', 'C:\\progs\\t.bas', '1', '2', 'error', 'missing ) [not a code]',
         undefined],
        ['prog.bas:3:5: note: something', null],
        ['prog.bas:3: error: no column', null],
    ];
    for (const [line, ...expected] of samples) {
        const m = regexp.exec(line);
        if (expected[0] === null) {
            check(m === null, `the problem matcher took "${line}"`);
            continue;
        }
        if (!m) {
            check(false, `the problem matcher passed over "${line}"`);
            continue;
        }
        const got = [m[pattern.file], m[pattern.line], m[pattern.column], m[pattern.severity], m[pattern.message],
                     m[pattern.code]];
        check(JSON.stringify(got) === JSON.stringify(expected),
              `the problem matcher read "${line}" as ${JSON.stringify(got)}, not ${JSON.stringify(expected)}`);
    }
    check(matcher.owner === 'corvane' && Array.isArray(matcher.fileLocation), 'the problem matcher lacks owner or fileLocation');
    return samples.length;
}

function checkFirstLine() {
    const language = manifest.contributes.languages.find((l) => l.id === 'corvane');
    const firstLine = new RegExp(language.firstLine);
    const samples = [
        ['#!/usr/bin/env corvane', true],
        ['#!/usr/local/bin/corvane -r', true],
        ['#!/bin/sh', false],
        ['#!/usr/bin/env corvanex', false],
        ['\' runs with corvane', false],
    ];
    for (const [line, wanted] of samples)
        check(firstLine.test(line) === wanted, `the first-line pattern ${wanted ? 'misses' : 'takes'} "${line}"`);
    check(language.extensions.includes('.bas') && language.configuration, 'the language lacks .bas or its configuration');
    const configuration = JSON.parse(fs.readFileSync(path.join(extensionDir, language.configuration), 'utf8'));
    check(configuration.comments.lineComment === "'", 'the line comment is not \'');
    check(JSON.stringify(configuration.brackets) === JSON.stringify([['(', ')'], ['[', ']']]), 'the brackets are not () and []');
}

async function main() {
    const grammar = await loadGrammar();
    const examples = checkExamples(grammar);
    const cases = checkCases(grammar);
    const samples = checkProblemMatcher();
    checkFirstLine();
    for (const failure of failures)
        console.log(`FAIL: ${failure}`);
    console.log(`${examples} examples, ${cases} case lines, ${samples} checker lines: ` +
                `${checks - failures.length} checks passed, ${failures.length} failed`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log(`FAIL: ${error.stack}`);
    process.exit(1);
});
