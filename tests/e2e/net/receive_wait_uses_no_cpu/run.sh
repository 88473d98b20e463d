# A receive that waits 1.5 s for its line blocks in the kernel: the process uses next to no CPU time.
TIMEFORMAT='%U %S'
{ time "$CORVANE" prog.bas; } 2> cpu.txt
read -r user system < cpu.txt
python3 -c "import sys; u, s = float(sys.argv[1]), float(sys.argv[2]); print('cpu ok' if u + s < 0.2 else f'cpu {u} {s}')" "$user" "$system"
