// The program document data behind the project-information tests, made in a
// unit of its own: the program-document model's name-character helpers and
// the foundation's differ and cannot meet in one unit.
#include "progdoc/prgdocdata.h"

CComObject* gNewProgramDocData() { return new CPrgDocData; }
