" Vim syntax file for Corvane programs.
" Every construct of the dialect lives on one line, so nothing here spans lines.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Names hold letters, digits, '_', '.', '#' and '$'; keywords are read in any case.
syn iskeyword @,48-57,_,.,#,$
syn case ignore

syn keyword corvaneStatement print input print# input# dim let clear open close data read
syn keyword corvaneStatement restore nextgroup=corvaneLabelRef skipwhite
syn keyword corvaneConditional if then else endif
" break leaves the innermost loop, so it goes with the loop words.
syn keyword corvaneRepeat for to step next while wend repeat until break
syn keyword corvaneFlow return end
syn keyword corvaneFlow goto gosub nextgroup=corvaneLabelRef skipwhite
syn keyword corvaneConsole vwrite color locate vmode cls clreol window
syn keyword corvaneNetwork connect disconnect send
syn keyword corvaneOperator and or shl shr not mod

syn match corvaneLabelRef /\a[[:alnum:]_.#$]*/ contained

syn match corvaneOperator /[-+*\/=<>!]/
syn match corvaneOperator /==\|!=\|=!\|<=\|=<\|>=\|=>/
" Two of = ! < > read as one operator; a pair that is none of the above (such as <>) is a syntax error.
syn match corvaneError /\%(==\|!=\|=!\|<=\|=<\|>=\|=>\)\@![=!<>]\{2}/

syn match corvaneNumber /\<\d\+/
" A string has no escapes; one left open runs to the end of the line.
syn match corvaneString /"[^"]*"\=/

" A name ending in $ is a string variable.
syn match corvaneStringVar /\<\a[[:alnum:]_.#$]*\$\ze\%([^[:alnum:]_.#$]\|$\)/

" A function name takes its opening parenthesis; blanks may stand between them.
syn match corvaneFunction /\<\%(abs\|asc\|chr\$\|cmdline\$\|cut\$\|eof\|fre\|insert\$\|left\$\|length\|mid\$\|num\|pos\|right\$\|str\$\|time\|token\$\=\|trim\$\|upper\$\)\ze\s*(/
syn match corvaneConsoleFunction /\<\%(inkey\|sleep\)\ze\s*(/
syn match corvaneNetworkFunction /\<\%(status\|receive\|getip\|available\|ip\$\|timeout\)\ze\s*(/

" A comment starts at ' or at the word rem and runs to the end of the line. As the interpreter reads it,
" "rem" followed by a blank starts one even inside a longer word: "lorem = 1" is the name lo and a comment.
syn case match
syn keyword corvaneTodo contained TODO FIXME XXX
syn case ignore
syn match corvaneComment /'.*$/ contains=corvaneTodo
syn match corvaneComment /\%(\<rem\>\|rem \).*$/ contains=corvaneTodo

" The name before the first colon of a line is its label.
syn match corvaneLabel /^\s*\zs\a[[:alnum:]_.#$]*:/

" The first line may name the interpreter, for running the program directly.
syn match corvaneShebang /\%1l^#!.*$/

hi def link corvaneStatement Statement
hi def link corvaneConditional Conditional
hi def link corvaneRepeat Repeat
hi def link corvaneFlow Statement
hi def link corvaneConsole Special
hi def link corvaneNetwork PreProc
hi def link corvaneOperator Operator
hi def link corvaneError Error
hi def link corvaneNumber Number
hi def link corvaneString String
hi def link corvaneStringVar Identifier
hi def link corvaneFunction Function
hi def link corvaneConsoleFunction corvaneConsole
hi def link corvaneNetworkFunction corvaneNetwork
hi def link corvaneTodo Todo
hi def link corvaneComment Comment
hi def link corvaneLabel Label
hi def link corvaneLabelRef Label
hi def link corvaneShebang PreProc

let b:current_syntax = 'corvane'

let &cpo = s:cpo_save
unlet s:cpo_save
