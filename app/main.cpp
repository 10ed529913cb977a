// Parvolo entry point (the command line grows with the engine).
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("parvolo %s\n", PARVOLO_VERSION);
    return 0;
}
