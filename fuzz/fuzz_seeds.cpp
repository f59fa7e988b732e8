// Writes the starting corpora of the engine parser fuzz targets: sound bundles made by the
// bundle builder (plain and LZ4 assets, a template, a manifest), manifest texts, JSON documents,
// app.json files, asset-path maps and short sound files. Usage: fuzz_seeds CORPUS_ROOT
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundleBuilder.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Texture2D.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Write(const fs::path& path, const std::string& text) { Write(path, ToBytes(text)); }

const char* const kTemplate =
    R"({"name":"Dialog","active":true,"components":[{"type":"RectTransform","enabled":true}],)"
    R"("children":[{"name":"Title","active":false,"components":[],"children":[]}]})";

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

}  // namespace

// Short sounds in each format a clip may hold (libsndfile writes them straight into the corpus).
void WriteSounds(const fs::path& folder) {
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
        if (!file) continue;
        std::vector<float> samples(static_cast<std::size_t>(s.rate / 20 * s.channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>((i * 37) % 200) / 200.0f - 0.5f;
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / s.channels));
        sf_close(file);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];

    {
        engine::AssetBundleBuilder builder("lua.assetbundle");
        builder.Add("Assets/AssetsPackage/Lua/Main.lua.bytes", engine::TextAsset::StaticTypeName(),
                    ToBytes("print('hello')\n"), false);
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
    Write(root / "bundle/empty", engine::AssetBundleBuilder("none").Build());

    // PNG images as the encoder writes them: colour, colour with alpha, coverage.
    for (auto format : {engine::TextureFormat::RGB24, engine::TextureFormat::RGBA32, engine::TextureFormat::Alpha8}) {
        engine::Texture2D image(5, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.SetPixel(x, y,
                               engine::Color32(static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 80), 90,
                                               static_cast<std::uint8_t>(x * 60)));
        Write(root / "png_texture" / ("format" + std::to_string(static_cast<int>(format))), image.EncodeToPNG());
    }

    Write(root / "manifest/three", ManifestText());
    Write(root / "manifest/header", std::string("GSMANIFEST 1\n"));

    Write(root / "value_json/template", std::string(kTemplate));
    Write(root / "value_json/scalars",
          std::string(R"([null,true,false,0,-1,18446744073709551615,1.5e300,"\u00e9\ud83d\ude00",{"a":{"b":[]}}])"));
    Write(root / "value_json/scene",
          std::string(R"({"name":"Main","roots":[{"name":"Camera","components":[{"type":"Camera","depth":-1}]}]})"));

    Write(root / "app_config/demo",
          std::string(
              R"({"identifier":"com.example.demo","version":"1.2.3","platform":"Android",)"
              R"("systemLanguage":"English","screen":{"width":640,"height":360,"dpi":320},)"
              R"("reachability":"ReachableViaLocalAreaNetwork","packaged":"packaged",)"
              R"("servers":{"login":"http://127.0.0.1:8080"},"log":{"host":"127.0.0.1","port":12609,"path":"/log"},)"
              R"("sdk":{"methods":{"version":"1.0","login":{"answer":"ok","callbacks":[)"
              R"({"object":"SDK","method":"OnLogin","message":"ok","delayFrames":2}]}}}})"));
    Write(root / "app_config/empty", std::string("{}"));

    Write(root / "assets_map/lines",
          std::string("lua.assetbundle,Lua/Main.lua.bytes\r\nui/main.assetbundle,UI/Dialog.prefab,extra\n\n"
                      "ui/main.assetbundle,UI/Other.prefab\n"));
    Write(root / "assets_map/repeat", std::string("a.assetbundle,A.bytes\nb.assetbundle,A.bytes\n"));

    Write(root / "signature_file/layout",
          std::string("gameshell-signature 1\nfile: res_version.bytes\nres-version: 1.0.1\nrollback: yes\ned25519: "
                      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\n"));
    WriteSounds(root / "audio_clip");
    return 0;
}
