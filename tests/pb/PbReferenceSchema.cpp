/*
 * Gives the tests libprotobuf's view of the schema in cases.pb, built at run time without
 * generated classes. The constructor fills the descriptor pool, message looks types up in it, and
 * newMessage creates empty messages from the factory's prototypes. canonical works on serialized
 * bytes instead, and uses the descriptors to find nested messages and map fields.
 */
#include "tests/pb/PbReferenceSchema.h"

#include "tests/pb/PbLua.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace pbtest {

namespace gp = google::protobuf;

PbReferenceSchema::PbReferenceSchema() : factory_(&pool_) {
    gp::FileDescriptorSet set;
    if (!set.ParseFromString(ReadFile(DataPath("cases.pb")))) throw std::runtime_error("cases.pb does not parse");
    // BuildFile needs the imports of a file to be in the pool already, so the set must list each
    // file after those it depends on.
    for (const auto& file : set.file())
        if (!pool_.BuildFile(file)) throw std::runtime_error("cannot build " + file.name());
}

const gp::Descriptor* PbReferenceSchema::message(const std::string& fullName) const {
    return pool_.FindMessageTypeByName(fullName[0] == '.' ? fullName.substr(1) : fullName);
}

// Accepts names with or without the leading dot and returns null for an unknown type. The message
// relies on the factory and pool, so it must not outlive this object.
std::unique_ptr<gp::Message> PbReferenceSchema::newMessage(const std::string& fullName) {
    const gp::Descriptor* d = message(fullName);
    if (!d) return nullptr;
    return std::unique_ptr<gp::Message>(factory_.GetPrototype(d)->New());
}

namespace {

bool Varint(const std::string& s, std::size_t& p, std::uint64_t* v) {
    *v = 0;
    // Allows ten bytes, shifts 0 to 63, enough for 64 bits. Running out of input or a tenth byte
    // that still has its top bit set gives false.
    for (int shift = 0; p < s.size() && shift < 70; shift += 7) {
        const auto b = static_cast<unsigned char>(s[p++]);
        *v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (b < 0x80) return true;
    }
    return false;
}

std::string VarintBytes(std::uint64_t v) {
    std::string out;
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace

// Splits the message into records and sorts them by field number, descending into nested messages
// first. Input it cannot split, including groups, comes back unchanged.
std::string PbReferenceSchema::canonical(const gp::Descriptor* type, const std::string& bytes) const {
    struct Record {
        std::uint64_t number;
        bool map;
        std::string bytes;
    };
    std::vector<Record> records;
    std::size_t p = 0;
    while (p < bytes.size()) {
        const std::size_t start = p;
        std::uint64_t tag = 0, v = 0;
        if (!Varint(bytes, p, &tag)) return bytes;
        const std::uint64_t number = tag >> 3;
        const gp::FieldDescriptor* f = type ? type->FindFieldByNumber(static_cast<int>(number)) : nullptr;
        switch (tag & 7) {
            case 0:
                if (!Varint(bytes, p, &v)) return bytes;
                break;
            case 1: p += 8; break;
            case 5: p += 4; break;
            case 2: {
                // Comparing with the bytes left, instead of adding v to p, cannot overflow on a
                // huge length.
                if (!Varint(bytes, p, &v) || v > bytes.size() - p) return bytes;
                std::string payload = bytes.substr(p, v);
                p += v;
                if (f && f->type() == gp::FieldDescriptor::TYPE_MESSAGE) {
                    payload = canonical(f->message_type(), payload);
                    records.push_back(
                        {number, f->is_map(),
                         bytes.substr(start, 0) + VarintBytes(tag) + VarintBytes(payload.size()) + payload});
                    continue;
                }
                break;
            }
            default: return bytes;
        }
        if (p > bytes.size()) return bytes;
        records.push_back({number, false, bytes.substr(start, p - start)});
    }
    // The sort is stable because repeated values must keep their order; only map entries, whose
    // order has no meaning, are sorted by content.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.number != b.number) return a.number < b.number;
        return a.map && b.map && a.bytes < b.bytes;
    });
    std::string out;
    for (const auto& r : records) out += r.bytes;
    return out;
}

}  // namespace pbtest
