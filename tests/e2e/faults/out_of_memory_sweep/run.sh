# Memory that runs out for good at any allocation, from the first one in main to the last: every run ends as
# the whole run does or with the "Out of memory" report and status 255, never by a signal or another message
# (see tests/alloc_fail/sweep.py). The sanitizer build puts its own allocator first, before any preload
# library; its test run leaves this case out.
here=$(dirname "${BASH_SOURCE[0]}")
python3 "$here/../../../alloc_fail/sweep.py" "$CORVANE" . "$here/../../../../examples"
