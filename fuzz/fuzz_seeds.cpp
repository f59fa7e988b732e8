// Writes the starting corpora of the engine parser fuzz targets: sound bundles made by the
// bundle builder (plain and LZ4 assets, a template, a manifest), manifest texts, JSON documents,
// app.json files, asset-path maps, short sound files, the demo's object templates and a small
// TrueType font. Usage: fuzz_seeds CORPUS_ROOT
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Texture2D.h"

// The build names the source tree (fuzz/CMakeLists.txt); tools that read this file alone see the
// current folder.
#ifndef GAMESHELL_SOURCE_DIR
#define GAMESHELL_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by length, not up to a NUL, so the version seeds below keep the zero byte between their
// two fields.
Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Makes the folders above the file first, so callers can name a new corpus just by writing into
// it. An existing seed is truncated, so a second run replaces it rather than adding to it.
void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text seeds with a zero byte inside must reach this overload as a std::string built with an
// explicit length; a bare literal would be cut at the zero.
void Write(const fs::path& path, const std::string& text) { Write(path, ToBytes(text)); }

// Two objects: an active root with one component and an inactive child with none. The same text
// goes into the bundle, value_json and object_tree corpora, so an edit here changes all three.
const char* const kTemplate =
    R"({"name":"Dialog","active":true,"components":[{"type":"RectTransform","enabled":true}],)"
    R"("children":[{"name":"Title","active":false,"components":[],"children":[]}]})";

// The hero bundle names lua both directly and through ui/main, so a walk of its dependencies meets
// lua twice; the manifest target fails if the result lists it twice. Each dependency must also be
// a bundle in this list, since the target checks that too.
std::string ManifestText() {
    using Info = engine::AssetBundleManifest::BundleInfo;
    std::vector<Info> infos = {
        {"lua.assetbundle", engine::Hash128::Compute(ToBytes("lua")), {}},
        {"ui/main.assetbundle", engine::Hash128::Compute(ToBytes("ui")), {"lua.assetbundle"}},
        {"models/hero.assetbundle",
         engine::Hash128::Compute(ToBytes("hero")),
         {"ui/main.assetbundle", "lua.assetbundle"}},
    };
    return engine::AssetBundleManifest::Serialize(infos);
}

// Big-endian writers for the font tables.
void U16(Bytes& b, unsigned v) {
    // High byte first. The casts drop whatever lies above 16 bits, so 0x12345 is written as 23 45,
    // and a negative number passed as unsigned comes out as its two's complement.
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void U32(Bytes& b, std::uint32_t v) {
    U16(b, v >> 16);
    U16(b, v & 0xFFFF);
}

// One simple glyph: a closed contour of on-curve points, coordinates as 16-bit deltas.
Bytes Glyph(const std::vector<std::pair<int, int>>& points) {
    // Needs at least one point: with none, the index of the last point would wrap to 0xFFFF. A
    // glyph without an outline is therefore given as empty Bytes, not through this function.
    Bytes g;
    // The starting values lie beyond any coordinate used here, so the first point replaces all
    // four.
    int xMin = 10000, yMin = 10000, xMax = -10000, yMax = -10000;
    for (auto [x, y] : points) {
        xMin = std::min(xMin, x), yMin = std::min(yMin, y), xMax = std::max(xMax, x), yMax = std::max(yMax, y);
    }
    U16(g, 1);  // one contour
    for (int v : {xMin, yMin, xMax, yMax}) U16(g, static_cast<unsigned>(v) & 0xFFFF);
    // An index, not a count: the triangle's three points give 2.
    U16(g, static_cast<unsigned>(points.size() - 1));                   // its last point
    U16(g, 0);                                                          // no instructions
    // One flag byte for each point. With the short and repeat bits clear, a reader expects a
    // signed 16-bit delta for every x and every y, which is what the two loops below write.
    for (std::size_t i = 0; i < points.size(); ++i) g.push_back(0x01);  // on curve, long deltas
    // All x deltas come before all y deltas, each list starting from 0. The triangle's x values
    // 50, 300, 550 become 50, 250, 250, and its y values 0, 700, 0 become 0, 700, -700, the last
    // stored as 0xFD44.
    int last = 0;
    for (auto [x, y] : points) U16(g, static_cast<unsigned>(x - last) & 0xFFFF), last = x;
    last = 0;
    for (auto [x, y] : points) U16(g, static_cast<unsigned>(y - last) & 0xFFFF), last = y;
    while (g.size() % 4) g.push_back(0);
    // The padding keeps each glyph's length even, which the halved offsets in loca need. The
    // triangle's 29 bytes become 32 and the square's 34 become 36.
    return g;
}

// A TrueType font of three glyphs (none, a triangle for "A", a square for "B") in the tables
// FreeType needs: what a bundle's Font asset holds, small enough for the fuzzer to change.
Bytes TinyFont() {
    // The position in this list is the glyph number: the cmap below sends 'A' to 1 and 'B' to 2,
    // so reordering the list means changing the cmap as well.
    const std::vector<Bytes> glyphs = {
        {}, Glyph({{50, 0}, {300, 700}, {550, 0}}), Glyph({{50, 0}, {50, 700}, {550, 700}, {550, 0}})};
    const unsigned count = static_cast<unsigned>(glyphs.size());
    // References into a std::map stay valid while other tables are added, so glyf, loca and the
    // rest can be held side by side and filled in any order.
    std::map<std::string, Bytes> tables;
    Bytes& glyf = tables["glyf"];
    Bytes& loca = tables["loca"];
    for (const Bytes& g : glyphs) {
        // Taken before the glyph is appended, so it is where the glyph starts, in units of two
        // bytes. The entries are 0, 0, 16 and a closing 34; the equal first pair marks glyph 0 as
        // having no outline.
        U16(loca, static_cast<unsigned>(glyf.size() / 2));
        glyf.insert(glyf.end(), g.begin(), g.end());
    }
    // loca holds one entry more than there are glyphs, because a glyph's length is the next entry
    // minus its own.
    U16(loca, static_cast<unsigned>(glyf.size() / 2));
    // The em is 1000 units, so the outlines, 700 units high, fill 0.7 of the pixel size.
    Bytes& head = tables["head"];
    U32(head, 0x00010000), U32(head, 0x00010000), U32(head, 0), U32(head, 0x5F0F3CF5);
    U16(head, 0x000B), U16(head, 1000);
    for (int i = 0; i < 4; ++i) U32(head, 0);  // created, modified
    U16(head, 0), U16(head, 0), U16(head, 600), U16(head, 700);
    // The fourth value, 0, selects 16-bit loca entries holding half offsets. It must change
    // together with the loca writer above.
    U16(head, 0), U16(head, 8), U16(head, 2), U16(head, 0), U16(head, 0);  // short loca
    Bytes& hhea = tables["hhea"];
    // 0xFFFF - 199 is 65336, which reads as -200 in a signed 16-bit field: the descender, below
    // the baseline.
    U32(hhea, 0x00010000), U16(hhea, 800), U16(hhea, 0xFFFF - 199), U16(hhea, 0), U16(hhea, 600);
    U16(hhea, 0), U16(hhea, 0), U16(hhea, 600), U16(hhea, 1), U16(hhea, 0), U16(hhea, 0);
    for (int i = 0; i < 5; ++i) U16(hhea, 0);
    // Says how many advance and bearing pairs hmtx holds; equal to the glyph count, so every glyph
    // has its own pair.
    U16(hhea, count);
    Bytes& maxp = tables["maxp"];
    // The maxima must cover the largest glyph: 4 points for the square and 1 contour. A glyph with
    // more points needs a larger value here.
    U32(maxp, 0x00010000), U16(maxp, count), U16(maxp, 4), U16(maxp, 1), U16(maxp, 0), U16(maxp, 0), U16(maxp, 2);
    for (int i = 0; i < 8; ++i) U16(maxp, 0);
    Bytes& hmtx = tables["hmtx"];
    // Advance 600 and left bearing 50; the bearing matches the smallest x of both outlines.
    for (unsigned i = 0; i < count; ++i) U16(hmtx, 600), U16(hmtx, 50);
    Bytes& cmap = tables["cmap"];
    // One Unicode subtable, starting at byte 12: 4 bytes of header and 8 for this single record.
    U16(cmap, 0), U16(cmap, 1), U16(cmap, 3), U16(cmap, 1), U32(cmap, 12);
    // Format 4, two segments: 'A'..'B' to glyphs 1..2, and the closing 0xFFFF.
    U16(cmap, 4), U16(cmap, 32), U16(cmap, 0), U16(cmap, 4), U16(cmap, 4), U16(cmap, 1), U16(cmap, 0);
    U16(cmap, 'B'), U16(cmap, 0xFFFF), U16(cmap, 0), U16(cmap, 'A'), U16(cmap, 0xFFFF);
    // A segment's delta is added to the character modulo 65536. For 'B' that is 66 + 0xFFC0 =
    // 65538, giving glyph 2; the closing 0xFFFF plus 1 gives glyph 0. Range offsets of 0 mean the
    // delta alone decides.
    U16(cmap, (1u - 'A') & 0xFFFF), U16(cmap, 1), U16(cmap, 0), U16(cmap, 0);

    // The directory goes into font and the table data into body, because every directory entry has
    // to come before the first table.
    Bytes font;
    const unsigned n = static_cast<unsigned>(tables.size());
    // The search fields 64 and 2 follow from the largest power of two not above the table count,
    // here 4 for seven tables. They hold for four to seven tables; an eighth would need 128 and 3.
    U32(font, 0x00010000), U16(font, n), U16(font, 64), U16(font, 2), U16(font, n * 16 - 64);
    // File position of the first table, after the 12-byte header and 16 bytes for each directory
    // entry: 124 for seven tables.
    std::uint32_t offset = 12 + 16 * n;
    Bytes body;
    for (auto& [tag, data] : tables) {  // a std::map: tags in order, as the directory wants
        font.insert(font.end(), tag.begin(), tag.end());
        U32(font, 0);  // checksum: FreeType does not check it
        // The body's size before this table is appended gives its place: cmap starts at 124 and,
        // being 44 bytes long, puts glyf at 168.
        U32(font, offset + static_cast<std::uint32_t>(body.size()));
        // The length is the unpadded one: head records 54 bytes although it takes up 56, so that
        // the next table starts on a multiple of four.
        U32(font, static_cast<std::uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        while (body.size() % 4) body.push_back(0);
    }
    font.insert(font.end(), body.begin(), body.end());
    return font;
}

// The demo's object templates and the objects of its launch scene, as the template fuzzer reads
// them.
void WriteDemoTemplates(const fs::path& folder) {
    const fs::path demo = fs::path(GAMESHELL_SOURCE_DIR) / "examples/demo";
    std::error_code ec;
    // With the error code, a project folder that cannot be opened gives an empty walk instead of
    // an exception, and the other seeds are still written.
    for (const auto& entry : fs::recursive_directory_iterator(demo / "project", ec)) {
        if (entry.path().extension() != ".prefab") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Only the file name is kept, so the project's subfolders are flattened; two prefabs of
        // the same name would share one seed, the later replacing the earlier.
        Write(folder / entry.path().filename(), Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    std::ifstream scene(demo / "app/scenes/Launch.json", std::ios::binary);
    Write(folder / "Launch.json", Bytes(std::istreambuf_iterator<char>(scene), {}));
}

}  // namespace

// Short sounds in each format a clip may hold (libsndfile writes them straight into the corpus).
void WriteSounds(const fs::path& folder) {
    // libsndfile opens the files itself and does not create folders, so Write's own folder making
    // does not help here.
    fs::create_directories(folder);
    const struct {
        const char* name;
        int format, rate, channels;
    } sounds[] = {
        {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1}, {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2}, {"vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1},
        {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2},
    };
    for (const auto& s : sounds) {
        SF_INFO info{};
        info.samplerate = s.rate;
        info.channels = s.channels;
        info.format = s.format;
        SNDFILE* file = sf_open((folder / s.name).c_str(), SFM_WRITE, &info);
        // A libsndfile built without one of the codecs refuses to open that format; the seed is
        // skipped and the others are still made.
        if (!file) continue;
        // A twentieth of a second. Dividing before multiplying by the channels keeps whole frames:
        // 48000 / 20 * 2 is 4800 floats, or 2400 stereo frames.
        std::vector<float> samples(static_cast<std::size_t>(s.rate / 20 * s.channels));
        // A rough sawtooth between -0.5 and 0.495, the same on every run: sample 0 is -0.5 and
        // sample 1 is 37 / 200 - 0.5 = -0.315.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>((i * 37) % 200) / 200.0f - 0.5f;
        // This call counts frames, not floats, hence the division by the channel count.
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / s.channels));
        sf_close(file);
    }
}

// The hot update's documents as the demo's server publishes them, and the journal of an update.
void WriteUpdateSeeds(const fs::path& root) {
    Write(root / "url_list/demo",
          std::string(R"({"res_url": "http://127.0.0.1:8080/res/", "res_ver": "1.0.1", "ver": "1.0.0",)"
                      R"( "login": "http://127.0.0.1:8080/login",)"
                      R"( "url": {"com.example.gameshell.demo": "http://127.0.0.1:8080/apk/demo.apk"},)"
                      R"( "ver_ex": {"com.example.game": "1.1.0"}, "maintaince": {"msg": [0]}})"));
    Write(root / "url_list/status", std::string(R"({"1.0.0": 1, "1.0.1": "1"})"));
    // The lines vary on purpose in form: a CRLF ending, a signed number with spaces and a third
    // field, a blank line, one without a comma, and the largest 32-bit signed size.
    Write(root / "size_list/demo",
          std::string("lua.assetbundle,12\r\nui/main.assetbundle, +7 ,x\n\nno comma\nbig.assetbundle,2147483647\n"));
    // The length, 5 + 1 + 5, carries the string past its zero byte. The literal is split after \0
    // because \01 would be read as a single octal escape.
    Write(root / "version/pair", std::string("1.0.0\0"
                                             "1.0.1",
                                             11));
    Write(root / "version/padded", std::string(" 1.0.10\r\n\0"
                                               "1.0.9.5",
                                               16));
    // Exactly the form the journal target rebuilds from the parsed names: the header line, one
    // name a line, then "end".
    Write(root / "journal/whole", std::string("gameshell update journal 1\nlua.assetbundle\nui/main.assetbundle\n"
                                              "res_version.bytes\nAssetBundles\nend\n"));
    // Has no closing "end" line and lists a name that climbs out of its folder; the journal target
    // would fail if this text were read as a journal.
    Write(root / "journal/torn", std::string("gameshell update journal 1\nlua.assetbundle\n../x\n"));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    // The first folder below the root names the corpus, and the file below that is one seed.
    const fs::path root = argv[1];

    {
        engine::AssetBundleBuilder builder("lua.assetbundle");
        builder.Add("Assets/AssetsPackage/Lua/Main.lua.bytes", engine::TextAsset::StaticTypeName(),
                    ToBytes("print('hello')\n"), false);
        // Long runs of one letter are what LZ4 shortens well, so this asset differs clearly from
        // the small plain one above.
        builder.Add("Assets/AssetsPackage/Lua/Big.lua.bytes", engine::TextAsset::StaticTypeName(),
                    ToBytes(std::string(600, 'a') + "local x = 1\n" + std::string(300, 'b')), true);
        Write(root / "bundle/text", builder.Build());
    }
    {
        engine::AssetBundleBuilder builder("ui/main.assetbundle");
        builder.Add("Assets/AssetsPackage/UI/Dialog.prefab", engine::ObjectTemplate::StaticTypeName(),
                    ToBytes(kTemplate), true);
        Write(root / "bundle/template", builder.Build());
    }
    {
        engine::AssetBundleBuilder builder("AssetBundles");
        builder.Add(engine::AssetBundleManifest::ASSET_NAME, engine::AssetBundleManifest::StaticTypeName(),
                    ToBytes(ManifestText()), false);
        Write(root / "bundle/manifest", builder.Build());
    }
    // A bundle without assets, for the case where the list of names is empty.
    Write(root / "bundle/empty", engine::AssetBundleBuilder("none").Build());

    // PNG images as the encoder writes them: colour, colour with alpha, coverage.
    for (auto format : {engine::TextureFormat::RGB24, engine::TextureFormat::RGBA32, engine::TextureFormat::Alpha8}) {
        // Unequal sides make a mix-up of width and height show. The largest channel values, 200,
        // 160 and 240, still fit in a byte, and the column at x = 0 is fully transparent.
        engine::Texture2D image(5, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.SetPixel(x, y,
                               engine::Color32(static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 80), 90,
                                               static_cast<std::uint8_t>(x * 60)));
        // The format's enum number keeps the three file names apart.
        Write(root / "png_texture" / ("format" + std::to_string(static_cast<int>(format))), image.EncodeToPNG());
    }

    WriteUpdateSeeds(root);
    // The parts refer to one another by name: slot "s" hangs on bone "b", and the skin and the
    // deform track both reach mesh "m" through that slot. Renaming one means renaming it
    // everywhere in the text.
    Write(root / "skeleton/small",
          std::string(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 4, "inherit": "noScale"}],)"
                      R"("slots": [{"name": "s", "bone": "b", "attachment": "m", "blend": "additive"}],)"
                      R"("skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0,0,1,0,0,1],)"
                      R"("triangles": [0,1,2], "vertices": [1,0,0,0,1, 2,0,1,0,0.5,1,1,0,0.5, 1,1,0,1,1]}}}}],)"
                      R"("events": {"e": {"int": 1}},)"
                      R"("animations": {"a": {"bones": {"b": {"rotate": [{"time": 0, "value": 0, "curve": [0.2,0,0.8,1]}, {"time": 1, "value": 90}]}},)"
                      R"("deform": {"default": {"s": {"m": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [1, 1]}]}}},)"
                      R"("drawOrder": [{"time": 0.5, "offsets": [{"slot": "s", "offset": 0}]}], "events": [{"time": 0.2, "name": "e"}]}}})"));
    Write(root / "skeleton/atlas",
          std::string(R"({"pages": [{"image": "a.png", "width": 8, "height": 8, "regions": [{"name": "r", "x": 0, "y": 0, "width": 4, "height": 4}]}]})"));
    Write(root / "manifest/three", ManifestText());
    // The header line alone, a manifest that lists no bundle.
    Write(root / "manifest/header", std::string("GSMANIFEST 1\n"));

    Write(root / "value_json/template", std::string(kTemplate));
    Write(root / "value_json/scalars",
          std::string(R"([null,true,false,0,-1,18446744073709551615,1.5e300,"\u00e9\ud83d\ude00",{"a":{"b":[]}}])"));
    Write(root / "value_json/scene",
          std::string(R"({"name":"Main","roots":[{"name":"Camera","components":[{"type":"Camera","depth":-1}]}]})"));

    // Writes one key as a [time, value] pair and the other as an object, so both spellings are in
    // the corpus.
    Write(root / "motion_json/clip",
          std::string(R"({"wrapMode":"Loop","curves":[{"path":"A","type":"Transform","property":"m_LocalPosition.x",)"
                      R"("keys":[[0,0],{"time":0.5,"value":2,"inTangent":"inf","outTangent":1,"inWeight":0.5,)"
                      R"("weightedMode":"Both"}],"tangents":"smooth"}],"events":[{"time":0.25,"functionName":"F"}]})"));
    // The first track's clips run from 0 to 1 and from 0.5 to 1.5, so they overlap for half a
    // second, where the target's check of weights within 0..1 matters most.
    Write(
        root / "motion_json/timeline",
        std::string(R"({"tracks":[{"type":"AnimationTrack","name":"A","clips":[{"start":0,"duration":1,"easeIn":0.2},)"
                    R"({"start":0.5,"duration":1,"clip":{"curves":[]}}]},{"type":"SignalTrack","markers":[{"time":1,)"
                    R"("signal":"S","retroactive":true}]},{"type":"ActivationTrack","postPlaybackState":"Revert"}]})"));

    Write(root / "app_config/demo",
          std::string(
              R"({"identifier":"com.example.demo","version":"1.2.3","platform":"Android",)"
              R"("systemLanguage":"English","screen":{"width":640,"height":360,"dpi":320},)"
              R"("reachability":"ReachableViaLocalAreaNetwork","packaged":"packaged",)"
              R"("servers":{"login":"http://127.0.0.1:8080"},"log":{"host":"127.0.0.1","port":12609,"path":"/log"},)"
              R"("sdk":{"methods":{"version":"1.0","login":{"answer":"ok","callbacks":[)"
              R"({"object":"SDK","method":"OnLogin","message":"ok","delayFrames":2}]}}}})"));
    // No setting is given, yet the target still demands a screen size in range, so this seed
    // exercises the defaults.
    Write(root / "app_config/empty", std::string("{}"));

    Write(root / "assets_map/lines",
          std::string("lua.assetbundle,Lua/Main.lua.bytes\r\nui/main.assetbundle,UI/Dialog.prefab,extra\n\n"
                      "ui/main.assetbundle,UI/Other.prefab\n"));
    // One path claimed by two bundles: whichever bundle the map answers with must also list the
    // path.
    Write(root / "assets_map/repeat", std::string("a.assetbundle,A.bytes\nb.assetbundle,A.bytes\n"));

    Write(root / "signature_file/layout",
          std::string("gameshell-signature 1\nfile: res_version.bytes\nres-version: 1.0.1\nrollback: yes\ned25519: "
                      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\n"));
    WriteSounds(root / "audio_clip");

    WriteDemoTemplates(root / "object_tree");
    Write(root / "object_tree/template", std::string(kTemplate));
    Write(root / "font/tiny", TinyFont());
    return 0;
}
