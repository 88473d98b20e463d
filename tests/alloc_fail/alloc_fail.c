// alloc_fail.c: a preload library that makes memory run out for good at a chosen allocation.
//
//   CORVANE_FAIL_AT=N     the Nth allocation counted and every later one fail (0 or unset: none fails)
//   CORVANE_ALLOC_COUNT=F at the end of the process, the number of allocations counted is written to file F
//
// Counting starts when main is entered: what the loader and the C and C++ libraries set up before that is left
// alone. malloc, calloc, realloc and the aligned forms are counted; operator new and the C library's own
// allocations (a stream's buffer, a FILE) go through malloc. A failed call returns null with errno ENOMEM,
// as an exhausted heap does.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static int counting = 0;
static unsigned long counted = 0;
static unsigned long fail_at = 0;

// True when this allocation is to fail.
static int out_of_memory(void) {
    if (!counting)
        return 0;
    ++counted;
    if (fail_at == 0 || counted < fail_at)
        return 0;
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size) {
    return out_of_memory() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    return out_of_memory() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    return out_of_memory() ? NULL : __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    return out_of_memory() ? NULL : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (out_of_memory())
        return ENOMEM;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == NULL)
        return ENOMEM;
    *result = pointer;
    return 0;
}

typedef int (*MainFunction)(int, char**, char**);
static MainFunction real_main;

static int counted_main(int argc, char** argv, char** envp) {
    const char* at = getenv("CORVANE_FAIL_AT");
    fail_at = at != NULL ? strtoul(at, NULL, 10) : 0;
    counting = 1;
    return real_main(argc, argv, envp);
}

// The program's entry hands main to the C library here; it gets the counting main instead.
int __libc_start_main(MainFunction main_function, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    typedef int (*StartFunction)(MainFunction, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
    StartFunction real_start = (StartFunction)dlsym(RTLD_NEXT, "__libc_start_main");
    real_main = main_function;
    return real_start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

// Runs at exit (not after _exit): writes the count without allocating.
__attribute__((destructor)) static void write_count(void) {
    const char* name = getenv("CORVANE_ALLOC_COUNT");
    if (name == NULL)
        return;
    counting = 0;
    char digits[32];
    const int length = snprintf(digits, sizeof digits, "%lu\n", counted);
    const int descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return;
    if (write(descriptor, digits, (size_t)length) < 0) {
        // nothing to do: the sweep sees no count
    }
    close(descriptor);
}
