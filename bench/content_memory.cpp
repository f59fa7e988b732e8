// Peak memory of hostile content against a small reference of the same kind, each in a process
// of its own (the program runs itself with --case), so one case's pages never count for another.
//
// Cases (the file each one reads is written once at start into a temporary folder):
//   lz4-bomb        a bundle whose one text asset is an LZ4 block declaring 1 GiB; the asset is loaded
//   lz4-small       reference: the same with a 1 MiB block
//   png-big         a bundle holding a real 8192 x 8192 PNG as a Texture2D; the texture is loaded
//   png-liar        a bundle holding a 70-byte PNG whose header claims 8192 x 8192
//   png-small       reference: a 512 x 512 PNG
//   template-huge   an object template of 10^6 objects (a RectTransform each) read and instantiated
//   template-small  reference: 1000 objects
//   idle            the process with the engine started and nothing loaded
// Each case runs --runs times (default 3); the line gives the median peak RSS (the child's own
// high-water mark), the lowest and highest run, and the ratio of the median to the case's reference.
// A case process is limited to 8 GiB of address space, so a runaway case ends instead of
// taking the machine.
//
// Usage: content_memory [--runs N] [--objects N]
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/Median.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/BundleFormat.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiTypes.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kAsset = "Assets/AssetsPackage/Data/Asset.bytes";

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One LZ4 block that expands to `rawSize` bytes of 'a': one literal, then one match of offset 1
// covering the rest but the last five bytes (literals again, as the format wants).
Bytes Lz4Run(std::uint64_t rawSize) {
    Bytes block;
    auto length = [&](std::uint64_t extra) {
        while (extra >= 255) {
            block.push_back(255);
            extra -= 255;
        }
        block.push_back(static_cast<std::uint8_t>(extra));
    };
    const std::uint64_t match = rawSize - 1 - 5;
    block.push_back(0x1F);  // one literal, a match length of 15 or more
    block.push_back('a');
    block.push_back(1);  // offset 1
    block.push_back(0);
    length(match - 4 - 15);
    block.push_back(0x50);  // five last literals
    for (int i = 0; i < 5; ++i) block.push_back('a');
    return block;
}

Bytes BundleWith(const std::string& type, const Bytes& stored, std::uint64_t rawSize, bool lz4) {
    engine::BundleFormat::Table table;
    table.bundleName = "bench.assetbundle";
    engine::BundleFormat::Entry e;
    e.name = kAsset;
    e.typeName = type;
    e.compression = lz4 ? engine::BundleFormat::Compression::LZ4 : engine::BundleFormat::Compression::None;
    e.offset = 0;
    e.size = stored.size();
    e.rawSize = rawSize;
    table.entries.push_back(e);
    return engine::BundleFormat::Write(table, stored);
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
}

Bytes Be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// A PNG header claiming side x side RGBA pixels, followed by a few bytes of image data.
Bytes LyingPng(std::uint32_t side) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr = Be32(side);
    Bytes h = Be32(side);
    ihdr.insert(ihdr.end(), h.begin(), h.end());
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    Bytes raw(16, 0);
    Bytes packed(64);
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), raw.size());
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// A real side x side RGBA PNG of a gradient with some noise, written row by row.
Bytes RealPng(int side) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(static_cast<std::size_t>(side) * side * 4);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        pixels[i] = static_cast<std::uint8_t>((i / 4 % side) * 255 / side + (seed >> 29));
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes png(size);
    png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
    png.resize(size);
    return png;
}

std::string TemplateJson(int objects) {
    std::string json = R"({"name":"Root","children":[)";
    for (int i = 1; i < objects; ++i) {
        if (i > 1) json += ',';
        json += R"({"name":"o)" + std::to_string(i) + R"(","components":[{"type":"RectTransform"}]})";
    }
    json += "]}";
    return json;
}

// The work of one case, in the child process.
int RunCase(const std::string& name, const fs::path& file) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine::Reset();
    engine::RegisterUiTypes();
    if (name == "idle") return 0;
    if (name.rfind("template", 0) == 0) {
        const Bytes text = ReadFile(file);
        auto tmpl = engine::ObjectTemplate::FromJson(
            "bench", std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        if (tmpl) engine::Object::Instantiate(*tmpl);
        return 0;
    }
    auto bundle = engine::AssetBundle::LoadFromFile(file.string());
    if (!bundle) return 1;
    bundle->LoadAsset(kAsset);
    return 0;
}

struct Case {
    std::string name;
    std::string reference;
};

// The peak RSS of this process in KiB (VmHWM: the high-water mark of its own address space, so
// nothing of the parent that started it counts, unlike getrusage's figure for a child).
long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Peak RSS of one run of a case, in KiB, as the child reports it on its standard output;
// negative when the child failed.
long MeasureOnce(const std::string& self, const std::string& name, const fs::path& file) {
    std::vector<std::string> args = {self, "--case", name, file.string()};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    if (!WIFEXITED(status)) std::fprintf(stderr, "case %s ended abnormally (status %d)\n", name.c_str(), status);
    return out.empty() ? -1 : std::atol(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--case") {
        // A runaway case ends at 8 GiB of address space.
        rlimit limit{8ull << 30, 8ull << 30};
        setrlimit(RLIMIT_AS, &limit);
        const int rc = RunCase(argv[2], argv[3]);
        std::printf("%ld\n", PeakRssKiB());
        return rc;
    }
    int runs = 3;
    int objects = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--objects") objects = std::atoi(argv[i + 1]);
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / ("content_memory." + std::to_string(getpid()));
    fs::create_directories(dir);

    const Bytes bomb = Lz4Run(1ull << 30);
    WriteFile(dir / "lz4-bomb", BundleWith("TextAsset", bomb, 1ull << 30, true));
    WriteFile(dir / "lz4-small", BundleWith("TextAsset", Lz4Run(1ull << 20), 1ull << 20, true));
    const Bytes big = RealPng(8192);
    WriteFile(dir / "png-big", BundleWith("Texture2D", big, big.size(), false));
    const Bytes liar = LyingPng(8192);
    WriteFile(dir / "png-liar", BundleWith("Texture2D", liar, liar.size(), false));
    const Bytes small = RealPng(512);
    WriteFile(dir / "png-small", BundleWith("Texture2D", small, small.size(), false));
    WriteFile(dir / "template-huge", TemplateJson(objects));
    WriteFile(dir / "template-small", TemplateJson(1000));
    WriteFile(dir / "idle", std::string());
    std::printf(
        "files: LZ4 bomb bundle %zu bytes, big PNG %zu bytes, lying PNG %zu bytes, template of %d objects %ju bytes\n",
        bomb.size(), big.size(), liar.size(), objects,
        static_cast<std::uintmax_t>(fs::file_size(dir / "template-huge")));

    const std::vector<Case> cases = {{"idle", ""},
                                     {"lz4-small", "idle"},
                                     {"lz4-bomb", "lz4-small"},
                                     {"png-small", "idle"},
                                     {"png-big", "png-small"},
                                     {"png-liar", "png-small"},
                                     {"template-small", "idle"},
                                     {"template-huge", "template-small"}};
    std::map<std::string, double> medians;
    for (const Case& c : cases) {
        std::vector<double> kib;
        kib.reserve(static_cast<std::size_t>(runs));
        for (int r = 0; r < runs; ++r) kib.push_back(static_cast<double>(MeasureOnce(self, c.name, dir / c.name)));
        const double median = Median(kib);
        medians[c.name] = median;
        const auto [lo, hi] = std::minmax_element(kib.begin(), kib.end());
        std::printf("%-15s peak RSS median %8.1f MiB (runs %d, %.1f..%.1f MiB)", c.name.c_str(), median / 1024, runs,
                    *lo / 1024, *hi / 1024);
        if (!c.reference.empty()) std::printf("  ratio %.2f to %s", median / medians[c.reference], c.reference.c_str());
        std::printf("\n");
    }
    fs::remove_all(dir);
    return 0;
}
