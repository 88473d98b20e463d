# An existing listing or image file whose mode forbids writing is refused like one that cannot be opened, and
# stays as it was, although its folder may be written and the new file would only be renamed over it. That
# holds for the privileged user too, who may write any file: a file marked read-only is not replaced. A file
# that may be written is replaced whole and keeps its mode. The steps run as the user running the suite and,
# when that is root, once more as an unprivileged user; both must see the same.
chmod 755 .
mkdir out && chmod 777 out
# The unprivileged user may not reach the build folder (a clone in a private temporary folder): both runs use a
# copy in this folder, found through the current folder.
cp "$CORVANE" ./corvane-under-test && chmod 755 ./corvane-under-test
CORVANE=./corvane-under-test
export CORVANE
steps() {
    rm -f out/*
    echo "old listing" > out/list.txt && echo "old image" > out/image.out && chmod 444 out/list.txt out/image.out
    "$CORVANE" -p prog.bas out/list.txt 2>&1; echo "-p onto a read-only file: status $?"
    "$CORVANE" -t prog.bas out/image.out 2>&1; echo "-t onto a read-only file: status $?"
    cat out/list.txt out/image.out
    stat -c '%n %a' out/list.txt out/image.out
    # Mode 0200: the owner may write it, nobody may read it; 0640: only the owner may write it.
    chmod 640 out/list.txt && chmod 200 out/image.out
    "$CORVANE" -p prog.bas out/list.txt 2>&1; echo "-p onto a writable file: status $?"
    "$CORVANE" -t prog.bas out/image.out 2>&1; echo "-t onto a writable file: status $?"
    stat -c '%n %a' out/list.txt out/image.out
    cat out/list.txt
    chmod 600 out/image.out && wc -c < out/image.out
    ls -A out
}
export -f steps
steps > self.txt
cat self.txt
if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups bash -c steps > user.txt
else
    cp self.txt user.txt
fi
cmp -s self.txt user.txt && echo "the same for an unprivileged user" || { echo "an unprivileged user sees:"; cat user.txt; }
