# An output file that cannot be made or written: status 5 and nothing left behind, neither a partial file nor
# a temporary one. Run as an unprivileged user, since root may write anywhere.
chmod 755 .
mkdir locked && echo "old" > locked/writable.txt && chmod 666 locked/writable.txt && chmod 555 locked
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
as_user "$CORVANE" -p prog.bas locked/list.txt; echo "-p: status $?"
as_user "$CORVANE" -t prog.bas locked/image.out; echo "-t: status $?"
ls -A locked
# A file the user may write in a folder the user may not is written in place.
as_user "$CORVANE" -p prog.bas locked/writable.txt; echo "-p in place: status $?"
head -1 locked/writable.txt
# A write that fails half way (the file size limit) leaves an existing file as it was.
for i in $(seq 40); do cat prog.bas; done > big.bas
mkdir open && chmod 777 open && echo "old listing" > open/list.txt && echo "old image" > open/image.out
chmod 666 open/*
trap '' XFSZ
(ulimit -f 1; as_user "$CORVANE" -p big.bas open/list.txt; echo "-p half way: status $?")
(ulimit -f 1; as_user "$CORVANE" -t big.bas open/image.out; echo "-t half way: status $?")
ls -A open
cat open/list.txt open/image.out
# A successful write replaces the file whole and keeps its permissions.
as_user "$CORVANE" -p prog.bas open/list.txt; echo "-p: status $?"
stat -c %a open/list.txt
cat open/list.txt
