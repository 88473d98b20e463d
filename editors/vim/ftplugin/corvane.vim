" Vim filetype plugin for Corvane programs: comments, matching block words, and :make through the checker.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

setlocal comments=:rem\ ,:REM\ ,:Rem\ ,:'
setlocal commentstring='\ %s
setlocal formatoptions-=t formatoptions+=croql
compiler corvane

let b:undo_ftplugin = 'setlocal comments< commentstring< formatoptions< makeprg< errorformat<'
      \ .. ' | unlet! b:current_compiler b:match_ignorecase b:match_words b:match_skip'

" For the matchit plugin: % moves between the words of a block. A block if has no then on its line.
if exists('loaded_matchit') && !exists('b:match_words')
  let b:match_ignorecase = 1
  let b:match_words = '\%(^\s*\)\@<=if\>\%(.*\<then\>\)\@!:\%(^\s*\)\@<=else\>:\%(^\s*\)\@<=endif\>,'
        \ .. '\<for\>:\<next\>,\<while\>:\<wend\>,\<repeat\>:\<until\>'
  let b:match_skip = 'synIDattr(synID(line("."), col("."), 1), "name") =~# "corvane\\%(Comment\\|String\\)"'
endif

let &cpo = s:cpo_save
unlet s:cpo_save
