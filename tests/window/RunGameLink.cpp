// The end-to-end runner, shared with tests/e2e.
#include "../e2e/RunGame.cpp"
