" Vim compiler file for Corvane: :make checks the current program with `corvane --check` and fills the
" quickfix list with what the checker reports.
" The checker writes `FILE:LINE:COLUMN: error: MESSAGE` and `FILE:LINE:COLUMN: warning: MESSAGE [name]`;
" on a terminal each is followed by the source line and a caret line, which are dropped here.
" Set g:corvane_program to run another interpreter than the corvane on the PATH.

if exists('current_compiler')
  finish
endif
let current_compiler = 'corvane'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

execute 'CompilerSet makeprg=' .. escape(get(g:, 'corvane_program', 'corvane'), ' \|"') .. '\ --check\ %:S'
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
