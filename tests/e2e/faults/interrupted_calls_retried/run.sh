# A call that fails with EINTR while no signal that ends the run is pending (a signal that only resizes or
# continues, here made up by strace) is made again: "open" opens, "input#" reads its line, "print" and
# "print#" lose nothing and write nothing twice. strace makes every other call of the kind fail, from the
# first; it matches the files by the paths the program gives, standard output by its file.
# The leak checker of the sanitizer build cannot run under strace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
sed -i "s|@DIR@|$PWD|" prog.bas
echo "the line" > data.txt
{ echo "read: the line"; seq -f 'line %g' 20000; } > expect.out
seq -f 'line %g' 20000 > expect.copy
for call in openat read write; do
    rm -f out.txt copy.txt
    strace -qq -o /dev/null -P "$PWD/data.txt" -P "$PWD/copy.txt" -P "$PWD/out.txt" \
        -e trace=$call -e inject=$call:error=EINTR:when=1+2 "$CORVANE" prog.bas > out.txt 2>err.txt
    echo "$call: status $?, stderr [$(cat err.txt)]"
    cmp -s out.txt expect.out && echo "  standard output whole"
    cmp -s copy.txt expect.copy && echo "  copy.txt whole"
done
