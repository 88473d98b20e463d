' The element's index is checked before the item is taken: with no data left, the undimensioned array is reported.
read a[1]
