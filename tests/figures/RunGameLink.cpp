// The end-to-end tests' runner of the real binary, built into this test program too.
#include "../e2e/RunGame.cpp"
