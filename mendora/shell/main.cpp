// main.cpp -- the desktop program mendora; it takes no command-line arguments
#include <csignal>

#include "StartUp.h"
#include "engine/App.h"

int main() {
    // Packing writes on this thread: at the file size limit a write must fail
    // with EFBIG, which the method reports, instead of the signal ending the
    // program with the user's work.
    std::signal(SIGXFSZ, SIG_IGN);
    return mendora::shell::StartUp([] { return engine::Run(); });
}
