cls print
