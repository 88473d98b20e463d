" Vim filetype detection for Corvane programs.
" Other BASICs use .bas too, so a .bas file is taken for Corvane only when its first line runs corvane
" (#!/usr/bin/env corvane) or a modeline names the filetype (' vim: ft=corvane); any other .bas file keeps
" the filetype Vim gives it. A file of another name whose first line runs corvane is Corvane as well.

function! s:IsCorvane() abort
  if getline(1) =~# '^#!.*\<corvane\>'
    return 1
  endif
  " The modeline is looked for here as well, so that detection works with 'nomodeline' too.
  let reach = &modelines > 0 ? &modelines : 5
  let last = line('$')
  let lnums = range(1, min([reach, last]))
  if last > reach
    let lnums += range(max([reach + 1, last - reach + 1]), last)
  endif
  for lnum in lnums
    if getline(lnum) =~# '\%(^\|\s\)\%(vim\=\|Vim\|ex\):.*\<\%(ft\|filetype\)=corvane\>'
      return 1
    endif
  endfor
  return 0
endfunction

" Runs after Vim's own *.bas rule, so the filetype is overruled, not merely offered.
autocmd BufNewFile,BufRead *.bas if &filetype !=# 'corvane' && s:IsCorvane() | set filetype=corvane | endif
autocmd BufNewFile,BufRead * if !did_filetype() && getline(1) =~# '^#!.*\<corvane\>' | setfiletype corvane | endif
