// The steps of a build after the pre-processor: generation of the Android
// project (Java classes, resources, manifest) and the APK build with the
// Java and Android tools. Until they are written, a build without errors
// ends after the checks with an empty result.
#include "android/build/pacompiler.h"

void CPACompiler::GenerateOutput() {}

void CPACompiler::BuildApk() {}
