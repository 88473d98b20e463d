# Memory that runs out for good at any allocation, from the first one in main to the last: every run ends as
# the whole run does or with the "Out of memory" report and status 255, never by a signal or another message
# (see tests/alloc_fail/sweep.py). The sanitizer build puts its own allocator first, before any preload
# library; its test run leaves this case out. A statically linked interpreter takes no preload library: the
# build has a dynamically linked one beside it, from the same code.
here=$(dirname "${BASH_SOURCE[0]}")
binary=$CORVANE
[ -x "${CORVANE%/*}/corvane_preloadable" ] && binary=${CORVANE%/*}/corvane_preloadable
python3 "$here/../../../alloc_fail/sweep.py" "$binary" . "$here/../../../../examples"
