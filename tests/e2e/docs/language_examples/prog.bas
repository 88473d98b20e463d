' Stands in for the case's program: run.sh runs the examples of docs/language.md.
