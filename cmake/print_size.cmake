# cmake -DFILE=<path> -P print_size.cmake: prints the file's size, which the
# packages' budgets are about.
file(SIZE "${FILE}" size)
message("${FILE}: ${size} bytes")
