// What this machine's libstdc++.a and libgcc_eh.a call that glibc 2.31, which
// the Linux program for any distribution is linked against, does not have.
// Each does what the newer glibc's does, with calls that 2.31 has; the
// program's own copy is the one its C++ runtime uses, on every glibc.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>

// glibc 2.32: lets the C++ runtime skip atomic operations while only one
// thread runs. 0 is always correct: the atomic operations are then used.
char __libc_single_threaded = 0;

// glibc 2.36: std::random_device's "arc4random" source.
uint32_t arc4random(void) {
    uint32_t value;
    while (getrandom(&value, sizeof value, 0) != (ssize_t)sizeof value) {
    }
    return value;
}

// glibc 2.35: the unwinder finds the loaded object, and its unwind table,
// that holds a code address (struct dl_find_object as this machine's
// <dlfcn.h>, which libgcc_eh.a was built with, lays it out).
struct search {
    uintptr_t pc;
    struct dl_find_object *result;
    int found;
};

static int FindObject(struct dl_phdr_info *info, size_t size, void *data) {
    (void)size;
    struct search *search = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    void *eh_frame = NULL;
    int holds_pc = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) *header = &info->dlpi_phdr[i];
        uintptr_t from = info->dlpi_addr + header->p_vaddr;
        if (header->p_type == PT_LOAD) {
            if (from < start) start = from;
            if (from + header->p_memsz > end) end = from + header->p_memsz;
            if (search->pc >= from && search->pc < from + header->p_memsz) holds_pc = 1;
        } else if (header->p_type == PT_GNU_EH_FRAME) {
            eh_frame = (void *)from;
        }
    }
    if (!holds_pc) return 0;
    search->result->dlfo_flags = 0;
    search->result->dlfo_map_start = (void *)start;
    search->result->dlfo_map_end = (void *)end;
    search->result->dlfo_link_map = NULL;
    search->result->dlfo_eh_frame = eh_frame;
    search->found = eh_frame != NULL;
    return 1;
}

int _dl_find_object(void *pc, struct dl_find_object *result) {
    struct search search = {(uintptr_t)pc, result, 0};
    dl_iterate_phdr(FindObject, &search);
    return search.found ? 0 : -1;
}
