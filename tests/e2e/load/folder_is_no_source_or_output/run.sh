# A folder named as the source opens for reading but holds no program: it is a source that cannot be opened,
# never an empty program that runs and ends well. A folder named as the listing or the image is refused too.
mkdir folder
"$CORVANE" folder; echo "run a folder: status $?"
"$CORVANE" -p folder; echo "list a folder: status $?"
"$CORVANE" /tmp; echo "run /tmp: status $?"
"$CORVANE" folder/; echo "run a folder with its slash: status $?"
"$CORVANE" -p prog.bas folder; echo "listing into a folder: status $?"
"$CORVANE" -t prog.bas folder 2>&1; echo "image into a folder: status $?"
mkdir file.out
"$CORVANE" -t prog.bas 2>&1; echo "image into file.out, a folder: status $?"
ls -A folder file.out
