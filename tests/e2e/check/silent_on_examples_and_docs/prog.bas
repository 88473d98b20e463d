' Stands in for the case's program: run.sh checks the example programs and the programs of the documents.
