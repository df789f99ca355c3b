// A stand-in for every Java and Android tool of the APK pipeline, started
// under the tool's own name (a link named java, javac, jarsigner, aapt,
// zipalign, apksigner). It appends its name and arguments, one per line, and the
// password variables it was given, to the file named by
// TESSOR_RECORD_FILE, and writes the files the pipeline looks for next:
//   aapt ... -J DIR     DIR/com/example/R.java
//   aapt ... -F FILE    FILE
//   java ... --output=F F
//   java ... ApkBuilderMain OUT ...   OUT
//   jarsigner ... -signedjar F ...   F
//   zipalign -f 4 IN OUT             OUT
//   apksigner sign ... --out F ...   F
//   javac ... -d DIR                 DIR/com/example/Main.class
//   java -version / javac -version   a version line of JDK 17
// TESSOR_RECORD_TWO_R makes aapt write a second R.java.
// TESSOR_RECORD_FAIL=NAME makes the tool of that name print an error and
// exit with 1; "NAME WORD" does so only when WORD is its first argument
// (e.g. "apksigner verify"). TESSOR_RECORD_FAIL_TEXT, when set, is the
// error it prints. With TESSOR_RECORD_TORN set as well, the failing tool
// first writes the start of its output files, as a tool that runs out of
// disk space does, and says why on its standard output.
// TESSOR_RECORD_SILENT=NAME (or "NAME WORD") makes that tool exit with 0
// without writing or printing anything (no version line either).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
void Touch(const std::string& path, const char* text = "x") {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// Writes the files the tool of that name writes, each holding `text`.
void WriteOutputs(const std::string& name, int argc, char** argv, const char* text) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (name == "aapt" && a == "-J") {
            mkdir((next + "/com").c_str(), 0755);
            mkdir((next + "/com/example").c_str(), 0755);
            Touch(next + "/com/example/R.java", text);
            if (std::getenv("TESSOR_RECORD_TWO_R")) Touch(next + "/R.java", text);
        }
        if ((name == "aapt" && a == "-F") || (name == "jarsigner" && a == "-signedjar")) Touch(next, text);
        if (a.rfind("--output=", 0) == 0) Touch(a.substr(9), text);
        if (a == "com.android.sdklib.build.ApkBuilderMain") Touch(next, text);
        if (name == "apksigner" && a == "--out") Touch(next, text);
    }
    if (name == "zipalign" && argc > 1) Touch(argv[argc - 1], text);
    for (int i = 1; name == "javac" && i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-d") != 0) continue;
        const std::string bin = argv[i + 1];
        mkdir((bin + "/com").c_str(), 0755);
        mkdir((bin + "/com/example").c_str(), 0755);
        Touch(bin + "/com/example/Main.class", text);
    }
}

// The tool of that name is the one TESSOR_RECORD_x names ("NAME" or "NAME WORD").
bool Named(const char* variable, const std::string& name, int argc, char** argv) {
    const char* named = std::getenv(variable);
    return named && (name == named || (argc > 1 && name + " " + argv[1] == named));
}
}  // namespace

int main(int argc, char** argv) {
    std::string name = argv[0];
    name = name.substr(name.rfind('/') + 1);
    const bool version = argc == 2 && std::strcmp(argv[1], "-version") == 0;
    if (const char* file = std::getenv("TESSOR_RECORD_FILE")) {
        if (FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%s\n", name.c_str());
            for (int i = 1; i < argc; ++i) std::fprintf(f, "  %s\n", argv[i]);
            for (const char* v : {"TESSOR_STORE_PASSWORD", "TESSOR_KEY_PASSWORD"})
                if (const char* value = std::getenv(v)) std::fprintf(f, "  env %s=%s\n", v, value);
            std::fclose(f);
        }
    }
    if (Named("TESSOR_RECORD_SILENT", name, argc, argv)) return 0;
    if (version) {
        std::fputs("Picked up nothing\nopenjdk version \"17.0.15\" 2025-04-15\n", stderr);
        return 0;
    }
    if (Named("TESSOR_RECORD_FAIL", name, argc, argv)) {
        const char* said = std::getenv("TESSOR_RECORD_FAIL_TEXT");
        std::fputs(said ? said : "Main.java:3: error: failing as asked", stderr);
        std::fputs("\n", stderr);
        if (std::getenv("TESSOR_RECORD_TORN")) {
            WriteOutputs(name, argc, argv, "torn");
            std::fputs("write failed: No space left on device\n", stdout);  // as some tools say it
        }
        return 1;
    }
    WriteOutputs(name, argc, argv, "x");
    return 0;
}
