// A JDK and an Android SDK made of links to the recording tool, and a small
// generated project, in a scratch folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/wtext.h"

class CToolFarm {
public:
    CToolFarm() {
        char tmpl[] = "/tmp/tessor-apk-XXXXXX";
        root = mkdtemp(tmpl);
        jdk = root + "/jdk";
        sdk = root + "/sdk/android";
        project = root + "/工程 one";
        work = root + "/work";
        record = root + "/record.txt";
        for (const char* tool : {"java", "javac", "jarsigner"}) Link(jdk + "/bin/" + tool);
        Link(sdk + "/build-tools/23.0.0/aapt");
        Link(sdk + "/build-tools/23.0.0/zipalign");
        Link(sdk + "/build-tools/23.0.0/apksigner");
        Write(sdk + "/build-tools/23.0.0/lib/dx.jar", "jar");
        Write(sdk + "/platforms/android-23/android.jar", "jar");
        Write(sdk + "/tools/lib/sdklib.jar", "jar");
        Write(sdk + "/platform-tools/adb", "adb");
        Write(project + "/AndroidManifest.xml", "<manifest/>");
        Write(project + "/src/com/example/Main.java", "class Main {}");
        Write(project + "/res/values/strings.xml", "<resources/>");
        Write(root + "/keys/qdebug.keystore", "keys");
        MakeDirs(work);
    }
    ~CToolFarm() {
        std::string cmd = "rm -rf '" + root + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
    std::u16string W(const std::string& s) const { return gUtf8ToUtf16(s); }
    std::string AndroidJar() const { return sdk + "/platforms/android-23/android.jar"; }

    static void MakeDirs(const std::string& dir) {
        for (size_t i = 1; i <= dir.size(); ++i)
            if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
    }
    static void Write(const std::string& path, const std::string& text) {
        MakeDirs(path.substr(0, path.rfind('/')));
        std::ofstream(path) << text;
    }
    static void Link(const std::string& path) {
        MakeDirs(path.substr(0, path.rfind('/')));
        if (symlink(RECORD_TOOL, path.c_str()) != 0) {
        }
    }
    // Makes the stand-in tool at `path` a script that runs the shell text
    // `before` and then the recording tool under the same name.
    void WrapTool(const std::string& path, const std::string& before) const {
        const std::string real = root + "/real/" + path.substr(path.rfind('/') + 1);
        Link(real);
        unlink(path.c_str());
        Write(path, "#!/bin/sh\n" + before + "\nexec '" + real + "' \"$@\"\n");
        chmod(path.c_str(), 0755);
    }
    // Makes javac a stand-in that first plants, with the shell command
    // `link` ("ln -s" or "ln"), a link to `target` at `at` below the build's
    // own folder (the folder of its source list, "@…/_src_files_lst_.txt").
    void PlantBeforeJavac(const std::string& link, const std::string& target, const std::string& at) const {
        WrapTool(jdk + "/bin/javac", "for a; do case \"$a\" in @*) own=\"${a#@}\"; own=\"${own%/*}\";; esac; done\n"
                                     "[ -z \"$own\" ] || { mkdir -p \"$(dirname \"$own/" + at + "\")\" && " + link + " '" +
                                         target + "' \"$own/" + at + "\"; } || exit 9");
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root, jdk, sdk, project, work, record;
};
