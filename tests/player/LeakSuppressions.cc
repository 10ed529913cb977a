// Under the leak checker: Mesa's software GL driver keeps per-context allocations until its
// context goes, and the player tests keep their context until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n";
}
