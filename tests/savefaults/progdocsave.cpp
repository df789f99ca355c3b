// The program document's save, apart from the solution headers (their name
// helpers and the program model's carry the same names).
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

bool SaveProgramDocument(const char16_t* path, int version) {
    CPrgDocData doc;
    doc.SetNextId(100 + version);
    return gSaveObjectToFile(doc, path);
}
