#pragma once
// The test schema (tests/data/pb/cases.pb) in libprotobuf, the reference implementation the
// tests compare against: a descriptor pool, dynamic messages, and the canonical record order
// of the known-answer file (records sorted by field number at every level, map entries sorted
// by their bytes).

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>
#include <string>

namespace pbtest {

class PbReferenceSchema {
public:
    PbReferenceSchema();
    const google::protobuf::Descriptor* message(const std::string& fullName) const;
    std::unique_ptr<google::protobuf::Message> newMessage(const std::string& fullName);
    std::string canonical(const google::protobuf::Descriptor* type, const std::string& bytes) const;

private:
    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_;
};

}  // namespace pbtest
