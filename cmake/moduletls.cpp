// Linked into every module of the sanitizer tree (cmake/moduletls.cmake): the
// module's thread-local block starts on a 64-byte boundary, so that the
// sanitizer runtime never takes the heap chunk's header in front of it for
// glibc's and scans from there at exit. Never read or written.
[[gnu::used]] alignas(64) static thread_local unsigned char tessor_module_tls_alignment;
