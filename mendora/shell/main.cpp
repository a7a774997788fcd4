// main.cpp -- the desktop program mendora; it takes no command-line arguments
#include "StartUp.h"
#include "engine/App.h"

int main() {
    return mendora::shell::StartUp([] { return engine::Run(); });
}
