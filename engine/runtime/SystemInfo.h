#pragma once
// engine::SystemInfo: what the game may learn about the device: its model and name, the
// operating system, the processor, the memory, the graphics device and a stable identifier of
// this installation's device. Each answer is app.json's "device" section member of the same
// name when it has one (to emulate a phone), else the host's own fact:
//   deviceModel           the machine's product name (DMI), else "PC"
//   deviceName            the host name
//   operatingSystem       "Linux <kernel release> <distribution name>"
//   processorType         the first "model name" of /proc/cpuinfo, else the machine type
//   processorCount        logical processors
//   systemMemorySize      megabytes of physical memory
//   graphicsDeviceName    the shell's painter ("gameshell software painter")
//   deviceUniqueIdentifier 32 hex digits: a hash of the machine id and the application
//                          identifier, so two games on one machine see different ones and the
//                          machine id itself is never handed out
// Main thread only.
#include <string>

namespace engine {

class SystemInfo {
public:
    static std::string deviceModel();
    static std::string deviceName();
    static std::string operatingSystem();
    static std::string processorType();
    static int processorCount();
    static int systemMemorySize();
    static std::string graphicsDeviceName();
    static std::string deviceUniqueIdentifier();
};

}  // namespace engine
