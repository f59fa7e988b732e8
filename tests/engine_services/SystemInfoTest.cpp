// System information: the host's own facts, app.json's "device" section over them, and a device
// identifier that is stable, per application, and not the machine id itself.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/runtime/Application.h"
#include "engine/runtime/SystemInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using engine::Application;
using engine::SystemInfo;

namespace {

void Configure(const testsupport::TempDir& dir, const std::string& appJson) {
    dir.Write("game/app.json", appJson);
    Application::Configure({dir / "game", dir / "p", dir / "c", {}});
}

TEST(SystemInfo, HostFactsWithoutADeviceSection) {
    testsupport::TempDir dir;
    Configure(dir, R"({"identifier": "com.example.one"})");
    EXPECT_GE(SystemInfo::processorCount(), 1);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::deviceName().empty());
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    EXPECT_EQ(SystemInfo::operatingSystem().rfind("Linux", 0), 0u) << SystemInfo::operatingSystem();
    EXPECT_FALSE(SystemInfo::processorType().empty());
    EXPECT_EQ(SystemInfo::graphicsDeviceName(), "gameshell software painter");
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    std::ifstream machine("/etc/machine-id");
    std::string machineId;
    std::getline(machine, machineId);
    if (!machineId.empty()) {
        EXPECT_NE(id, machineId);
    }
    Configure(dir, R"({"identifier": "com.example.two"})");
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), id) << "two games share a device id";
}

TEST(SystemInfo, TheDeviceSectionEmulatesAPhone) {
    testsupport::TempDir dir;
    Configure(dir, R"({"device": {"deviceModel": "Pixel 7", "deviceName": "Ana's phone", "operatingSystem":
        "Android OS 13 / API-33", "processorType": "ARM64", "processorCount": 8, "systemMemorySize": 7680,
        "graphicsDeviceName": "Mali-G710", "deviceUniqueIdentifier": "0123abcd", "unknownMember": 1}})");
    EXPECT_EQ(SystemInfo::deviceModel(), "Pixel 7");
    EXPECT_EQ(SystemInfo::deviceName(), "Ana's phone");
    EXPECT_EQ(SystemInfo::operatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(SystemInfo::processorType(), "ARM64");
    EXPECT_EQ(SystemInfo::processorCount(), 8);
    EXPECT_EQ(SystemInfo::systemMemorySize(), 7680);
    EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Mali-G710");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "0123abcd");
    // A member of the wrong kind keeps the host's fact; a section that is no object is logged.
    Configure(dir, R"({"device": {"processorCount": "eight"}})");
    EXPECT_GE(SystemInfo::processorCount(), 1);
    testsupport::LogCapture log;
    Configure(dir, R"({"device": [1, 2]})");
    EXPECT_GE(SystemInfo::processorCount(), 1);
    EXPECT_TRUE(log.HasError("\"device\" is not an object"));
}

}  // namespace
