#!/usr/bin/env bash
# Lays out the Android SDK folder that the plug-in finds beside itself, from
# the Debian packages that scripts/deps.sh installs:
#   PLUGIN_DIR/sdk/android/build-tools/23.0.0/{aapt,zipalign,apksigner}
#                                                               links to Debian's tools
#   PLUGIN_DIR/sdk/android/build-tools/23.0.0/lib/dx.jar        manifest-only jar over the
#                                                               builder jar (dx) and guava
#   PLUGIN_DIR/sdk/android/platforms/android-23/android.jar     compile-only stub
#   PLUGIN_DIR/sdk/android/tools/lib/sdklib.jar                 link to Debian's sdklib
#   PLUGIN_DIR/sdk/android/platform-tools/adb                   link to Debian's adb
#   PLUGIN_DIR/keys/{qdebug,qrelease}.keystore                  made with keytool
# Usage: make-sdk.sh PLUGIN_DIR STUB_SOURCE_DIR WORK_DIR
set -euo pipefail
plugin_dir=$1
stub_dir=$2
work=$3
jdk=${TESSOR_SDK_JDK:-/usr/lib/jvm/default-java}
debian_tools=/usr/lib/android-sdk/build-tools/debian
sdk=$plugin_dir/sdk/android
tools=$sdk/build-tools/23.0.0

fail() { echo "make-sdk.sh: $*" >&2; exit 1; }
for f in "$jdk/bin/javac" "$jdk/bin/jar" "$jdk/bin/keytool" "$jdk/lib/ct.sym" "$debian_tools/aapt" \
         "$debian_tools/zipalign" "$debian_tools/apksigner" /usr/lib/android-sdk/platform-tools/adb \
         /usr/share/java/com.android.tools.sdklib.jar /usr/share/java/guava.jar \
         /usr/share/android-framework-res/framework-res.apk; do
  [ -e "$f" ] || fail "$f is missing (run scripts/deps.sh)"
done
mkdir -p "$tools/lib" "$sdk/platforms/android-23" "$sdk/tools/lib" "$sdk/platform-tools" "$work"

ln -sfn "$debian_tools/aapt" "$tools/aapt"
ln -sfn "$debian_tools/zipalign" "$tools/zipalign"
ln -sfn "$debian_tools/apksigner" "$tools/apksigner"
ln -sfn /usr/share/java/com.android.tools.sdklib.jar "$sdk/tools/lib/sdklib.jar"
ln -sfn /usr/lib/android-sdk/platform-tools/adb "$sdk/platform-tools/adb"

# dx lives in the builder jar of the Android Gradle plug-in package, which is
# fetched (not installed) and unpacked here.
builder=$tools/lib/builder.jar
if [ ! -s "$builder" ]; then
  deb_dir=$work/deb
  rm -rf "$deb_dir" && mkdir -p "$deb_dir"
  if ! (cd "$deb_dir" && apt-get download libgradle-android-plugin-java >"$deb_dir/apt.log" 2>&1); then
    cat "$deb_dir/apt.log" >&2
    fail "apt-get download libgradle-android-plugin-java failed"
  fi
  dpkg-deb -x "$deb_dir"/libgradle-android-plugin-java_*.deb "$deb_dir/x"
  jar_path=$(ls "$deb_dir"/x/usr/share/java/com.android.tools.build.builder-*.jar | head -1)
  [ -f "$jar_path" ] || fail "the builder jar is not in libgradle-android-plugin-java"
  cp "$jar_path" "$builder.tmp" && mv "$builder.tmp" "$builder"
  rm -rf "$deb_dir"
fi
if [ ! -s "$tools/lib/dx.jar" ]; then
  rm -rf "$work/dx" && mkdir -p "$work/dx/empty"
  printf 'Manifest-Version: 1.0\nMain-Class: com.android.dx.command.Main\nClass-Path: builder.jar /usr/share/java/guava.jar\n' \
    > "$work/dx/manifest.mf"
  "$jdk/bin/jar" --create --file "$tools/lib/dx.jar.tmp" --manifest "$work/dx/manifest.mf" -C "$work/dx/empty" .
  mv "$tools/lib/dx.jar.tmp" "$tools/lib/dx.jar"
fi

# android.jar: the stubs compiled for Java 7, the JDK's Java 7 signatures and
# the framework resources.
rm -rf "$work/stubclasses" && mkdir -p "$work/stubclasses"
find "$stub_dir/src" -name '*.java' | sort > "$work/stubsources.txt"
LC_ALL=C.UTF-8 "$jdk/bin/javac" --release 7 -nowarn -Xlint:-options -proc:none -encoding utf-8 \
  -d "$work/stubclasses" @"$work/stubsources.txt"
LC_ALL=C.UTF-8 "$jdk/bin/java" "$stub_dir/MakeStubJar.java" "$sdk/platforms/android-23/android.jar" \
  "$jdk/lib/ct.sym" 7 "$work/stubclasses" /usr/share/android-framework-res/framework-res.apk

# The signing keys. Their passwords are the plug-in's default setting value;
# they reach keytool through the environment only.
mkdir -p "$plugin_dir/keys" && chmod 700 "$plugin_dir/keys"
export TESSOR_KEY_PASSWORD=${TESSOR_KEY_PASSWORD:-quarnel}
make_key() {
  local file=$plugin_dir/keys/$1 alias=$2 name=$3
  [ -s "$file" ] && return 0
  rm -f "$file.tmp"
  "$jdk/bin/keytool" -genkeypair -keystore "$file.tmp" -storetype PKCS12 -alias "$alias" -keyalg RSA \
    -keysize 2048 -validity 10000 -dname "CN=$name,O=Tessor,C=CN" \
    -storepass:env TESSOR_KEY_PASSWORD -keypass:env TESSOR_KEY_PASSWORD >/dev/null 2>&1 \
    || fail "keytool could not make $file"
  chmod 600 "$file.tmp"
  mv "$file.tmp" "$file"
}
make_key qdebug.keystore qandroiddebugkey "Tessor Debug"
make_key qrelease.keystore qandroidreleasekey "Tessor Release"
# kept files count as made now, for the build's dependency check
touch "$tools/lib/dx.jar" "$plugin_dir/keys/qdebug.keystore" "$plugin_dir/keys/qrelease.keystore" "$work/sdk.stamp"
