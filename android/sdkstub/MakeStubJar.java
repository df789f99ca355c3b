// Writes the compile-only android.jar of the SDK folder in the build tree:
//   java MakeStubJar.java OUT.jar CT.SYM RELEASE CLASSES_DIR FRAMEWORK_RES.apk
// It holds the JDK's class signatures of one release (the ".sig" entries of
// ct.sym whose release folder names it, as ".class"), the compiled android.*
// stubs, and the framework resources (resources.arsc, AndroidManifest.xml)
// that aapt's -I reads.
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Enumeration;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

public class MakeStubJar {
    private static final Set<String> MODULES = Set.of("java.base", "java.logging", "java.xml");

    public static void main(String[] args) throws IOException {
        if (args.length != 5) {
            System.err.println("usage: MakeStubJar OUT.jar CT.SYM RELEASE CLASSES_DIR FRAMEWORK_RES.apk");
            System.exit(2);
        }
        Path out = Paths.get(args[0]);
        Path tmp = Paths.get(args[0] + ".tmp");
        Set<String> written = new HashSet<>();
        try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(tmp))) {
            Path classes = Paths.get(args[3]);
            List<Path> files;
            try (Stream<Path> walk = Files.walk(classes)) {
                files = walk.filter(Files::isRegularFile).sorted().collect(Collectors.toList());
            }
            for (Path f : files) {
                String name = classes.relativize(f).toString().replace('\\', '/');
                put(zip, written, name, Files.readAllBytes(f));
            }
            try (ZipFile sym = new ZipFile(args[1])) {
                for (Enumeration<? extends ZipEntry> e = sym.entries(); e.hasMoreElements();) {
                    ZipEntry entry = e.nextElement();
                    String[] parts = entry.getName().split("/", 3);
                    if (parts.length < 3 || !parts[0].contains(args[2]) || !MODULES.contains(parts[1])) continue;
                    if (!parts[2].endsWith(".sig")) continue;
                    String name = parts[2].substring(0, parts[2].length() - 4) + ".class";
                    if (name.equals("module-info.class")) continue;
                    put(zip, written, name, read(sym, entry));
                }
            }
            try (ZipFile res = new ZipFile(args[4])) {
                for (String name : new String[] {"resources.arsc", "AndroidManifest.xml"}) {
                    ZipEntry entry = res.getEntry(name);
                    if (entry == null) throw new IOException(args[4] + " holds no " + name);
                    put(zip, written, name, read(res, entry));
                }
            }
        }
        Files.move(tmp, out, java.nio.file.StandardCopyOption.REPLACE_EXISTING);
    }

    private static byte[] read(ZipFile zip, ZipEntry entry) throws IOException {
        try (InputStream in = zip.getInputStream(entry)) {
            return in.readAllBytes();
        }
    }

    private static void put(ZipOutputStream zip, Set<String> written, String name, byte[] data) throws IOException {
        if (!written.add(name)) return;
        ZipEntry entry = new ZipEntry(name);
        entry.setTime(0);
        zip.putNextEntry(entry);
        zip.write(data);
        zip.closeEntry();
    }
}
