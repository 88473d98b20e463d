' Stands in for the case's program: run.sh runs the examples of README.md.
