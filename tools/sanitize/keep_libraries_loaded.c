/* Linked into sanitizer builds only. Libraries stay loaded until the process ends: a driver that is unloaded
 * at exit (the GL and audio drivers are) takes its globals with it, and LeakSanitizer then reports the memory
 * those globals held as leaked, with no frame of the driver left to name it by. Memory a library still
 * points at is not a leak; this keeps it visible as reachable. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
