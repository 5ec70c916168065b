Route #1: 1 5 4
Route #2: 2
Route #3: 3 6
Cost 40.446308
