" Runs inside `vim -Nu NONE -i NONE -es` for vim_test.py: reads the plan (JSON) named by $CORVANE_VIM_PLAN,
" opens its files, asks for syntax groups, quickfix entries and a :make, and writes what it saw as JSON to the
" plan's output file. It judges nothing itself: vim_test.py compares.

function! s:Open(path) abort
  silent! messages clear
  let v:errmsg = ''
  let caught = ''
  try
    execute 'edit' fnameescape(a:path)
  catch
    let caught = v:exception
  endtry
  return {'path': a:path, 'filetype': &filetype, 'syntax': get(b:, 'current_syntax', ''),
        \ 'commentstring': &l:commentstring, 'makeprg': &l:makeprg, 'errmsg': v:errmsg,
        \ 'exception': caught, 'messages': execute('messages')}
endfunction

function! s:Quickfix() abort
  return map(getqflist(), {_, e -> {'file': e.bufnr > 0 ? fnamemodify(bufname(e.bufnr), ':p') : '',
        \ 'lnum': e.lnum, 'col': e.col, 'type': e.type, 'text': e.text, 'valid': e.valid}})
endfunction

function! s:Run(plan) abort
  let out = {'files': [], 'groups': [], 'links': {}, 'quickfix': [], 'make': {'errmsg': '', 'quickfix': []}}
  if a:plan.runtime !=# ''
    let &runtimepath = a:plan.runtime .. ',' .. &runtimepath
  endif
  " Detection must not lean on Vim reading the modeline itself.
  set nomodeline
  filetype plugin on
  syntax on

  for path in a:plan.files
    call add(out.files, s:Open(path))
    bwipeout!
  endfor
  if a:plan.runtime ==# ''
    return out
  endif

  call add(out.files, s:Open(a:plan.cases_file))
  for [lnum, col] in a:plan.positions
    call add(out.groups, synIDattr(synID(lnum, col, 1), 'name'))
  endfor
  for group in a:plan.groups
    let out.links[group] = synIDattr(synIDtrans(hlID(group)), 'name')
  endfor
  bwipeout!

  " The compiler sets the Corvane buffer's own 'errorformat', which :make uses; :cgetexpr reads the global one.
  call add(out.files, s:Open(a:plan.make_file))
  if &filetype !=# 'corvane'
    return out
  endif
  let &g:errorformat = &l:errorformat
  cgetexpr a:plan.checker_lines
  let out.quickfix = s:Quickfix()

  call setqflist([])
  " The checker's output goes to the error file only, not through tee to this Vim's standard output.
  let &shellpipe = '>%s 2>&1'
  let v:errmsg = ''
  silent make!
  let out.make = {'errmsg': v:errmsg, 'quickfix': s:Quickfix()}
  return out
endfunction

let s:plan = json_decode(join(readfile($CORVANE_VIM_PLAN), "\n"))
try
  let s:out = s:Run(s:plan)
catch
  let s:out = {'exception': v:exception .. ' at ' .. v:throwpoint}
endtry
call writefile([json_encode(s:out)], s:plan.output)
qall!
