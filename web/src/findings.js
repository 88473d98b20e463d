// The findings of `corvane --check`, one line each ("FILE:LINE:COLUMN: error: MESSAGE" or
// "FILE:LINE:COLUMN: warning: MESSAGE [name]"), as CodeMirror diagnostics of the checked document.
export function parseFindings(text, fileName, doc) {
  const findings = [];
  const prefix = fileName + ':';
  for (const line of text.split('\n')) {
    if (!line.startsWith(prefix)) continue;
    const match = /^(\d+):(\d+): (error|warning): (.*)$/.exec(line.slice(prefix.length));
    if (!match) continue;
    const lineNumber = Number(match[1]);
    if (lineNumber < 1 || lineNumber > doc.lines) continue;
    const docLine = doc.line(lineNumber);
    const from = Math.min(docLine.from + Math.max(Number(match[2]) - 1, 0), docLine.to);
    findings.push({ from, to: docLine.to, severity: match[3], message: match[4], line: lineNumber });
  }
  return findings;
}
