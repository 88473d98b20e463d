input "p? ", 5
