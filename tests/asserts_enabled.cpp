// Built into every test program with the program's own flags. The tests count on the
// assert()s of the code they run, theirs and the libraries' (the checked twins): a test
// program compiled with NDEBUG would pass over every one of them, so it is not built at all.
#ifdef NDEBUG
#error "test programs are compiled with assert() enabled: NDEBUG must not be defined"
#endif
