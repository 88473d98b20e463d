restore nowhere
