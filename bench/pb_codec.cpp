// Encode and decode throughput of the "pb" module (called from Lua's C API, as scripts call
// it) against libprotobuf DynamicMessage serializing and parsing the same schema and bytes, for
// three message sizes. Prints our time / reference time per operation at the end: a table from the
// benchmark runs, then one ratio line per operation and size from alternating pairs
// (bench/PairedRatio.h) of unit functions of one shape.
#include "bench/PairedRatio.h"
#include "bench/TimeReporter.h"
#include "modules/pb/PbModule.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace gp = google::protobuf;

// Reads the whole file in binary mode so no byte is translated. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One message to measure. The label is the key into the Fixture maps and the suffix of the
// benchmark names, so it must be unique. The type is looked up by full name both in pb and in the
// descriptor pool.
struct Sample {
    const char* label;
    const char* type;
    const char* table;  // Lua expression building the message
};

// The larger samples wrap their loops in a function that is called on the spot, because each text
// must stay a single expression that can follow "return ". The labels are only nominal sizes; main
// prints the encoded ones.
const Sample SAMPLES[] = {
    {"small", "cases.Scalars", "{i32 = 150, str = 'testing', b = true, color = 'GREEN', db = 2.5}"},
    {"400B", "cases.Nested", R"((function()
        local items = {}
        for i = 1, 16 do items[i] = {id = i * 1000, name = 'item-' .. i} end
        return {inner = {id = 7, name = 'a medium sized name'}, deep = {inner = {id = 1, name = 'deep'}, xs = {1, 2, 3, 400, 50000},
                next = {xs = {-1, -2}, next = {inner = {id = 3}}}}, items = items}
    end)())"},
    {"4KiB", "cases.Repeated", R"((function()
        local t = {packed_i32 = {}, packed_db = {}, strs = {}, msgs = {}, packed_b = {}, colors = {}}
        for i = 1, 400 do t.packed_i32[i] = i * 37 end
        for i = 1, 120 do t.packed_db[i] = i / 3 end
        for i = 1, 60 do t.strs[i] = 'string number ' .. i end
        for i = 1, 40 do t.msgs[i] = {id = i, name = 'm' .. i} end
        for i = 1, 50 do t.packed_b[i] = i % 2 == 0; t.colors[i] = (i % 3 == 0) and 'RED' or 'BLUE' end
        return t
    end)())"},
};

// Holds both sides of the comparison, built from one schema file. Our encoder turns each Lua table
// into bytes, and those bytes feed our decoder, the reference parser and the message the reference
// serializes, so both sides work on the same content.
class Fixture {
public:
    Fixture() : L_(luaL_newstate()), factory_(&pool_) {
        luaL_openlibs(L_);
        luaL_requiref(L_, "pb", luaopen_pb, 1);
        lua_settop(L_, 0);
        const std::string schema = ReadFile(GAMESHELL_SOURCE_DIR "/tests/data/pb/cases.pb");
        // The module table stays at stack index 1 through the next steps: the call to load
        // consumes its function and argument, and luaL_ref pops what it stores, so index -1 is the
        // module again each time.
        lua_getglobal(L_, "pb");
        lua_getfield(L_, -1, "load");
        lua_pushlstring(L_, schema.data(), schema.size());
        // The call is unprotected, so a Lua error raised here ends the program through Lua's panic
        // handler.
        lua_call(L_, 1, 0);
        lua_getfield(L_, -1, "encode");
        // A registry reference keeps the function alive for the collector and lets the timed loops
        // fetch it by integer instead of by name.
        encodeRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_getfield(L_, -1, "decode");
        decodeRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_settop(L_, 0);
        gp::FileDescriptorSet set;
        set.ParseFromString(schema);
        // BuildFile needs a file's imports to be in the pool already, so the set has to list
        // dependencies before the files that use them.
        for (const auto& f : set.file()) pool_.BuildFile(f);
        for (const Sample& s : SAMPLES) {
            const std::string chunk = "return " + std::string(s.table);
            luaL_loadstring(L_, chunk.c_str());
            lua_call(L_, 0, 1);
            tables_[s.label] = luaL_ref(L_, LUA_REGISTRYINDEX);
            lua_pushstring(L_, s.type);
            typeNames_[s.label] = luaL_ref(L_, LUA_REGISTRYINDEX);
            // encode() reads tables_ and typeNames_ for this label, so both must be filled before
            // this line.
            bytes_[s.label] = encode(s.label);
            lua_pushlstring(L_, bytes_[s.label].data(), bytes_[s.label].size());
            byteRefs_[s.label] = luaL_ref(L_, LUA_REGISTRYINDEX);
            const gp::Descriptor* d = pool_.FindMessageTypeByName(s.type);
            // The factory owns the prototype, but New() returns a message that the caller owns,
            // hence the unique_ptr.
            messages_[s.label].reset(factory_.GetPrototype(d)->New());
            messages_[s.label]->ParseFromString(bytes_[s.label]);
        }
    }
    ~Fixture() { lua_close(L_); }

    // Runs pb.encode once and copies the result out before the pop, since Lua guarantees the
    // pointer only while the string is on the stack. The explicit length matters because encoded
    // bytes may contain zeros.
    std::string encode(const std::string& label) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, encodeRef_);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, typeNames_[label]);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, tables_[label]);
        lua_call(L_, 2, 1);
        std::size_t len = 0;
        const char* s = lua_tolstring(L_, -1, &len);
        std::string out(s, len);
        lua_pop(L_, 1);
        return out;
    }

    lua_State* L() { return L_; }
    int encodeRef() const { return encodeRef_; }
    int decodeRef() const { return decodeRef_; }
    // These lookups use operator[], which inserts a default entry for an unknown key: a reference
    // of 0, or a null message that message() would then dereference. Pass only labels from
    // SAMPLES.
    int table(const std::string& l) { return tables_[l]; }
    int typeName(const std::string& l) { return typeNames_[l]; }
    int bytesRef(const std::string& l) { return byteRefs_[l]; }
    const std::string& bytes(const std::string& l) { return bytes_[l]; }
    gp::Message& message(const std::string& l) { return *messages_[l]; }

private:
    lua_State* L_;
    // Declaration order matters: members are destroyed in reverse, so messages_ goes before the
    // factory that made its types, and the factory before the pool.
    gp::DescriptorPool pool_;
    gp::DynamicMessageFactory factory_;
    int encodeRef_ = 0, decodeRef_ = 0;
    std::map<std::string, int> tables_, typeNames_, byteRefs_;
    std::map<std::string, std::string> bytes_;
    std::map<std::string, std::unique_ptr<gp::Message>> messages_;
};

// The fixture is built on the first call, which main makes before any timing starts.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void OursEncode(benchmark::State& state, const std::string& label) {
    Fixture& f = Shared();
    lua_State* L = f.L();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.encodeRef());
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.typeName(label));
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.table(label));
        lua_call(L, 2, 1);
        benchmark::DoNotOptimize(lua_tostring(L, -1));
        // Without the pop, each iteration would leave one more value on the Lua stack.
        lua_pop(L, 1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes(label).size()));
}

void OursDecode(benchmark::State& state, const std::string& label) {
    Fixture& f = Shared();
    lua_State* L = f.L();
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.decodeRef());
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.typeName(label));
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.bytesRef(label));
        lua_call(L, 2, 1);
        // Takes the result's address without converting it; lua_tostring would give null for a
        // table.
        benchmark::DoNotOptimize(lua_topointer(L, -1));
        lua_pop(L, 1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes(label).size()));
}

void ReferenceEncode(benchmark::State& state, const std::string& label) {
    Fixture& f = Shared();
    gp::Message& m = f.message(label);
    std::string out;
    for (auto _ : state) {
        // clear() keeps the capacity, so later iterations reuse the buffer grown by the first.
        out.clear();
        m.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes(label).size()));
}

void ReferenceDecode(benchmark::State& state, const std::string& label) {
    Fixture& f = Shared();
    // Parses into a separate message of the same type, leaving the fixture's own for the encode
    // side. ParseFromString clears its target first, so one object serves every iteration.
    std::unique_ptr<gp::Message> m(f.message(label).New());
    const std::string& bytes = f.bytes(label);
    for (auto _ : state) {
        m->ParseFromString(bytes);
        benchmark::DoNotOptimize(m.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The ratio table, from the times the reporter kept.
void PrintRatios(const TimeReporter& reporter) {
    std::printf("\npb codec, our time / libprotobuf DynamicMessage time (below 1: ours is faster)\n");
    std::printf("%-8s %10s %10s %8s %10s %10s %8s\n", "size", "enc ns", "ref ns", "ratio", "dec ns", "ref ns", "ratio");
    for (const Sample& s : SAMPLES) {
        const std::string l = s.label;
        // These names must match the ones main registers, prefix and label alike.
        const double oe = reporter.Time("ours_encode/" + l), re = reporter.Time("ref_encode/" + l);
        const double od = reporter.Time("ours_decode/" + l), rd = reporter.Time("ref_decode/" + l);
        // A reference time of 0 prints a ratio of 0 instead of dividing by it. For example, 300 ns
        // against 200 ns prints 1.50.
        std::printf("%-8s %10.0f %10.0f %8.2f %10.0f %10.0f %8.2f\n", s.label, oe, re, re > 0 ? oe / re : 0, od, rd,
                    rd > 0 ? od / rd : 0);
    }
}

// The units of the paired measurement, on the sample named by g_label.
std::string g_label;

// The units are passed as plain function pointers without arguments, so the sample comes from
// g_label. Keeping each out of line on a 64-byte boundary fixes where its code starts, whatever
// surrounds it.
[[gnu::noinline, gnu::aligned(64)]] void OursEncodeUnit() {
    Fixture& f = Shared();
    lua_State* L = f.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.encodeRef());
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.typeName(g_label));
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.table(g_label));
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_tostring(L, -1));
    lua_pop(L, 1);
}

[[gnu::noinline, gnu::aligned(64)]] void RefEncodeUnit() {
    // Static, so the buffer's capacity survives from one call to the next.
    static std::string out;
    out.clear();
    Shared().message(g_label).SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
}

[[gnu::noinline, gnu::aligned(64)]] void OursDecodeUnit() {
    Fixture& f = Shared();
    lua_State* L = f.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.decodeRef());
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.typeName(g_label));
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.bytesRef(g_label));
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_topointer(L, -1));
    lua_pop(L, 1);
}

// The target of RefDecodeUnit, created outside the unit so that its construction is not timed. It
// is null except while PrintPairedRatios runs.
std::unique_ptr<gp::Message> g_parsed;

[[gnu::noinline, gnu::aligned(64)]] void RefDecodeUnit() {
    g_parsed->ParseFromString(Shared().bytes(g_label));
    benchmark::DoNotOptimize(g_parsed.get());
}

void PrintPairedRatios() {
    bench::RatioOptions o;
    o.budgetSeconds = 4;
    for (const Sample& s : SAMPLES) {
        // The label must be set first: the next line and all four units pick their sample by it.
        g_label = s.label;
        g_parsed.reset(Shared().message(g_label).New());
        const std::string enc = "encode " + g_label + " time", dec = "decode " + g_label + " time";
        // MeasureRatio takes the reference unit first and ours second; swapping them would invert
        // the printed ratio.
        bench::PrintRatio("pb_codec", enc.c_str(), "libprotobuf DynamicMessage",
                          bench::MeasureRatio(&RefEncodeUnit, &OursEncodeUnit, o), "reported");
        bench::PrintRatio("pb_codec", dec.c_str(), "libprotobuf DynamicMessage",
                          bench::MeasureRatio(&RefDecodeUnit, &OursDecodeUnit, o), "reported");
    }
    // Released here because this global outlives the function-local fixture at exit, and a dynamic
    // message must not outlive its factory.
    g_parsed.reset();
}

}  // namespace

int main(int argc, char** argv) {
    for (const Sample& s : SAMPLES) {
        const std::string l = s.label;
        // The label is captured by value, since the benchmark runs long after this iteration's
        // string is gone.
        benchmark::RegisterBenchmark(("ours_encode/" + l).c_str(), [l](benchmark::State& st) { OursEncode(st, l); });
        benchmark::RegisterBenchmark(("ref_encode/" + l).c_str(),
                                     [l](benchmark::State& st) { ReferenceEncode(st, l); });
        benchmark::RegisterBenchmark(("ours_decode/" + l).c_str(), [l](benchmark::State& st) { OursDecode(st, l); });
        benchmark::RegisterBenchmark(("ref_decode/" + l).c_str(),
                                     [l](benchmark::State& st) { ReferenceDecode(st, l); });
    }
    benchmark::Initialize(&argc, argv);
    // The first use of Shared() builds the fixture here, so its set-up stays out of the first
    // benchmark's time.
    for (const Sample& s : SAMPLES) std::printf("%s: %s, %zu bytes\n", s.label, s.type, Shared().bytes(s.label).size());
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    // Measures every sample itself, whatever benchmark filter was given on the command line.
    PrintPairedRatios();
    benchmark::Shutdown();
    return 0;
}
