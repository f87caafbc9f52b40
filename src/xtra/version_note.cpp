// The library's version as an ELF note, where the Windows build has its
// version resource: a "FDO" package-metadata note (type 0xcafe1a7e) whose
// text is JSON, {"name":"tarvex","version":"..."}. It lies in an allocated
// note segment, so a program that loaded the library reads it from memory,
// and tools read it from the file. No symbol is exported for it.
#if !defined(_WIN32)

asm(".pushsection .note.package,\"a\",@note\n"
    ".balign 4\n"
    ".long 4\n"           // name size: "FDO" and its zero
    ".long 2f - 1f\n"     // text size
    ".long 0xcafe1a7e\n"  // note type
    ".asciz \"FDO\"\n"
    "1: .asciz \"{\\\"name\\\":\\\"tarvex\\\",\\\"version\\\":\\\"" TARVEX_VERSION
    "\\\"}\"\n"
    "2: .balign 4\n"
    ".popsection\n");

#endif
