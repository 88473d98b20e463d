' Stands in for the case's program: run.sh compares the errors --check reports with the runs' own reports.
