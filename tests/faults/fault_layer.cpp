#include "fault_layer.h"

#include <string_view>

#include "platform/portable/utf_strings.h"

namespace vtx::test::faults {
namespace {

using namespace vtx::platform;

// Null becomes an empty string, so calls with an optional name, such as the application name of
// CreateProcessW, can still be recorded.
std::string Text(const char16_t* text) {
  return text == nullptr ? std::string() : portable::ToUtf8(portable::NulTerminated(text));
}

// Turns a pointer handle into the integer used as key in the books and the name table. Registry
// keys and crypt providers are integers already and go in without it.
std::uintptr_t Id(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The predefined roots are not opened through this layer, so the name table has no entry for them
// and they are matched by value here. An empty answer tells the caller to look the key up with
// NameOf instead.
std::string RootName(RegistryKey key) {
  if (key == kHkeyClassesRoot) return "HKCR";
  if (key == kHkeyCurrentUser) return "HKCU";
  if (key == kHkeyLocalMachine) return "HKLM";
  if (key == kHkeyUsers) return "HKU";
  return {};
}

// Marks which registry view was asked for, so that the same path opened in both views gives two
// different targets. If both flags are set, the 64-bit one decides.
std::string ViewName(std::uint32_t access) {
  if ((access & kKeyWow6464Key) != 0) return " [64]";
  if ((access & kKeyWow6432Key) != 0) return " [32]";
  return "";
}

// The errors injected, one per kind of call, each one the call really answers on Windows.
constexpr Status kAccessDenied = kErrorAccessDenied;          // 5
// Each of these must stay non-zero: Enter answers 0 for "not injected", and the wrappers test its
// result as a condition, so a zero error would be taken for permission to go on.
constexpr Status kInvalidHandle = kErrorInvalidHandle;        // 6
constexpr Status kNotEnoughMemory = kErrorNotEnoughMemory;    // 8
constexpr Status kNotReady = 21;                              // ERROR_NOT_READY
constexpr Status kReadFault = 30;                             // ERROR_READ_FAULT
constexpr Status kGenFailure = 31;                            // ERROR_GEN_FAILURE
constexpr Status kSharingViolation = 32;                      // ERROR_SHARING_VIOLATION
constexpr Status kLockViolation = kErrorLockViolation;        // 33
constexpr Status kInvalidParameter = kErrorInvalidParameter;  // 87
constexpr Status kNotLocked = 158;                            // ERROR_NOT_LOCKED
constexpr Status kProcNotFound = kErrorProcNotFound;          // 127
constexpr Status kNoAccess = kErrorNoAccess;                  // 998
constexpr Status kServiceDisabled = 1058;                     // ERROR_SERVICE_DISABLED
constexpr Status kInvalidFunction = kErrorInvalidFunction;    // 1

// Key names are built up from parent to child, so a later query or close can be recorded with the
// full path although it receives just a handle.
class Registry final : public RegistryPort {
 public:
  Registry(FaultLayer& layer, RegistryPort& below) : layer_(layer), below_(below) {}
  Status RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t options, std::uint32_t access,
                       RegistryKey& key) override {
    // Opening "Software" under HKEY_LOCAL_MACHINE with the 64-bit flag gives "HKLM\Software [64]";
    // opening "App" under that key without a flag then gives "HKLM\Software [64]\App", because the
    // parent's stored name already carries its view.
    std::string parent_name = RootName(parent);
    if (parent_name.empty()) parent_name = layer_.NameOf(parent);
    const std::string name = parent_name + "\\" + Text(subkey) + ViewName(access);
    if (const Status error = layer_.Enter("RegOpenKeyExW", name, kAccessDenied)) return error;
    const Status status = below_.RegOpenKeyExW(parent, subkey, options, access, key);
    layer_.Answer(status);
    // The key is put on the books and named after a real success, since a failed open gives
    // nothing to close and an entry for it would be reported as a leak.
    if (status == kErrorSuccess) {
      layer_.Acquire("registry key", key);
      layer_.Name(key, name);
    }
    return status;
  }
  // An injected failure returns before the port below is reached, so type, data and size keep what
  // the caller put in them.
  Status RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override {
    if (const Status error =
            layer_.Enter("RegQueryValueExW", layer_.NameOf(key) + " : " + Text(value_name), kAccessDenied))
      return error;
    const Status status = below_.RegQueryValueExW(key, value_name, type, data, size);
    layer_.Answer(status);
    return status;
  }
  Status RegCloseKey(RegistryKey key) override {
    // The error is kept rather than returned at once: the key must really be closed below, or the
    // injected failure would itself leak it. Released then settles both the books and the answer
    // the caller gets.
    const Status error = layer_.Enter("RegCloseKey", layer_.NameOf(key), kInvalidHandle);
    const Status status = below_.RegCloseKey(key);
    return layer_.Released("registry key", key, error, status);
  }

 private:
  FaultLayer& layer_;
  RegistryPort& below_;
};

// A file and a lock on it are booked under separate kinds with the same handle, so each needs its
// own successful release.
class Files final : public FilesPort {
 public:
  Files(FaultLayer& layer, FilesPort& below) : layer_(layer), below_(below) {}
  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags, FileHandle& file) override {
    const std::string name = Text(path);
    // The "files." prefix separates this call in the record from the CreateFileW of the devices
    // port; shared names in other ports are prefixed in the same way.
    if (const Status error = layer_.Enter("files.CreateFileW", name, kSharingViolation)) return error;
    const Status status = below_.CreateFileW(path, access, share_mode, creation_disposition, flags, file);
    layer_.Answer(status);
    if (status == kErrorSuccess) {
      layer_.Acquire("file", Id(file));
      layer_.Name(Id(file), name);
    }
    return status;
  }
  Status LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                    std::uint32_t length_high) override {
    if (const Status error = layer_.Enter("LockFileEx", layer_.NameOf(Id(file)), kLockViolation)) return error;
    const Status status = below_.LockFileEx(file, flags, offset, length_low, length_high);
    layer_.Answer(status);
    // The lock is keyed by the file handle alone, without its range. Closing the file does not
    // clear this entry: Held goes on reporting the lock until UnlockFileEx succeeds.
    if (status == kErrorSuccess) layer_.Acquire("file lock", Id(file));
    return status;
  }
  Status UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                      std::uint32_t length_high) override {
    // As with the closes, the unlock still runs below when a failure is injected, so the caller
    // sees an error while the range is in fact free.
    const Status error = layer_.Enter("UnlockFileEx", layer_.NameOf(Id(file)), kNotLocked);
    const Status status = below_.UnlockFileEx(file, offset, length_low, length_high);
    return layer_.Released("file lock", Id(file), error, status);
  }
  Status GetFileSizeEx(FileHandle file, std::uint64_t& size) override {
    if (const Status error = layer_.Enter("GetFileSizeEx", layer_.NameOf(Id(file)), kInvalidHandle)) return error;
    const Status status = below_.GetFileSizeEx(file, size);
    layer_.Answer(status);
    return status;
  }
  Status ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) override {
    // On an injected failure neither buffer nor read is written, so a caller that looks at them
    // without checking the status finds its own earlier values.
    if (const Status error = layer_.Enter("ReadFile", layer_.NameOf(Id(file)), kReadFault)) return error;
    const Status status = below_.ReadFile(file, buffer, size, read);
    layer_.Answer(status);
    return status;
  }
  Status CloseHandle(FileHandle file) override {
    const Status error = layer_.Enter("files.CloseHandle", layer_.NameOf(Id(file)), kInvalidHandle);
    const Status status = below_.CloseHandle(file);
    return layer_.Released("file", Id(file), error, status);
  }

 private:
  FaultLayer& layer_;
  FilesPort& below_;
};

// Devices are booked under their own kind, apart from files, so a leak report tells which port the
// open handle came from.
class Devices final : public DevicesPort {
 public:
  Devices(FaultLayer& layer, DevicesPort& below) : layer_(layer), below_(below) {}
  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags, DeviceHandle& device) override {
    const std::string name = Text(path);
    if (const Status error = layer_.Enter("devices.CreateFileW", name, kAccessDenied)) return error;
    const Status status = below_.CreateFileW(path, access, share_mode, creation_disposition, flags, device);
    layer_.Answer(status);
    if (status == kErrorSuccess) {
      layer_.Acquire("device", Id(device));
      layer_.Name(Id(device), name);
    }
    return status;
  }
  Status DeviceIoControl(DeviceHandle device, std::uint32_t code, const void* input, std::uint32_t input_size,
                         void* output, std::uint32_t output_size, std::uint32_t& returned) override {
    // Sixteen bytes are enough for any 32-bit code: a space, "0x", at most eight hex digits and
    // the terminator make 12. A code of 255 is written as " 0xFF" after the device name.
    char code_text[16];
    std::snprintf(code_text, sizeof code_text, " 0x%X", static_cast<unsigned>(code));
    if (const Status error = layer_.Enter("DeviceIoControl", layer_.NameOf(Id(device)) + code_text, kGenFailure)) {
      // Reports no output bytes along with the error, so that a count left over from an earlier
      // call cannot pass for data.
      returned = 0;
      return error;
    }
    const Status status = below_.DeviceIoControl(device, code, input, input_size, output, output_size, returned);
    layer_.Answer(status);
    return status;
  }
  Status CloseHandle(DeviceHandle device) override {
    const Status error = layer_.Enter("devices.CloseHandle", layer_.NameOf(Id(device)), kInvalidHandle);
    const Status status = below_.CloseHandle(device);
    return layer_.Released("device", Id(device), error, status);
  }

 private:
  FaultLayer& layer_;
  DevicesPort& below_;
};

// Sections and views get no entry in the name table, which is why the later calls on them are
// recorded with a fixed text instead of a looked-up name.
class Firmware final : public FirmwarePort {
 public:
  Firmware(FaultLayer& layer, FirmwarePort& below) : layer_(layer), below_(below) {}
  Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer, std::uint32_t size,
                                std::uint32_t& answer) override {
    // A null buffer is how the Windows call asks for the needed size. The two targets keep that
    // query apart from the read that follows it, so a test can see which of the two steps it made
    // fail.
    if (const Status error =
            layer_.Enter("GetSystemFirmwareTable", buffer == nullptr ? "RSMB size" : "RSMB table", kGenFailure)) {
      // The Windows function signals failure by answering 0, so the injected failure sets the same
      // value beside the error.
      answer = 0;
      return error;
    }
    const Status status = below_.GetSystemFirmwareTable(provider, table_id, buffer, size, answer);
    layer_.Answer(status);
    return status;
  }
  // There are two results here: the returned status says whether the call could be made at all,
  // and result says what the system answered. An injected failure therefore returns success with a
  // refusing result, and a caller that checks just the status will miss it.
  Status NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                       SectionHandle& section, NtStatus& result) override {
    // The call itself is there; the section is what is refused.
    if (layer_.Enter("NtOpenSection", Text(name), kAccessDenied) != 0) {
      result = kStatusAccessDenied;
      return kErrorSuccess;
    }
    const Status status = below_.NtOpenSection(name, desired_access, attributes, section, result);
    // Folds both results into the one recorded answer. A non-zero status is taken as it is; with
    // status 0, a negative result is recorded as 5 whatever its exact code, and a result of zero
    // or above as 0.
    layer_.Answer(status != 0 ? status : (result < 0 ? kAccessDenied : 0));
    // Both results must be good before there is a section to hold; a zero status alone also covers
    // a refused open.
    if (status == kErrorSuccess && result >= 0) layer_.Acquire("section", Id(section));
    return status;
  }
  Status MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size, SectionView& view) override {
    if (const Status error = layer_.Enter("MapViewOfSection", "physical memory", kNotEnoughMemory)) return error;
    const Status status = below_.MapViewOfSection(section, offset, size, view);
    layer_.Answer(status);
    // The view is booked apart from its section, so closing the section does not settle the view
    // and each must be released by its own call.
    if (status == kErrorSuccess) layer_.Acquire("view", Id(view));
    return status;
  }
  Status ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) override {
    if (const Status error = layer_.Enter("ReadView", "physical memory", kNoAccess)) return error;
    const Status status = below_.ReadView(view, offset, buffer, size);
    layer_.Answer(status);
    return status;
  }
  Status UnmapViewOfSection(SectionView view) override {
    // The view is unmapped below in either case; an injected error changes what the caller is
    // told, not what happens to the mapping.
    const Status error = layer_.Enter("UnmapViewOfSection", "physical memory", kInvalidParameter);
    const Status status = below_.UnmapViewOfSection(view);
    return layer_.Released("view", Id(view), error, status);
  }
  Status CloseSection(SectionHandle section) override {
    const Status error = layer_.Enter("CloseSection", "physical memory", kInvalidHandle);
    const Status status = below_.CloseSection(section);
    return layer_.Released("section", Id(section), error, status);
  }

 private:
  FaultLayer& layer_;
  FirmwarePort& below_;
};

// The manager and the services opened from it share one kind, because CloseServiceHandle closes
// both and cannot tell which it was given.
class Services final : public ServicesPort {
 public:
  Services(FaultLayer& layer, ServicesPort& below) : layer_(layer), below_(below) {}
  Status OpenSCManagerW(std::uint32_t access, ServiceHandle& manager) override {
    if (const Status error = layer_.Enter("OpenSCManagerW", "", kAccessDenied)) return error;
    const Status status = below_.OpenSCManagerW(access, manager);
    layer_.Answer(status);
    // With the manager and one service open, Held reports 2 for this kind, and two successful
    // closes are needed to bring it back to nothing.
    if (status == kErrorSuccess) layer_.Acquire("service handle", Id(manager));
    return status;
  }
  Status OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t access,
                      ServiceHandle& service) override {
    if (const Status error = layer_.Enter("OpenServiceW", Text(name), kAccessDenied)) return error;
    const Status status = below_.OpenServiceW(manager, name, access, service);
    layer_.Answer(status);
    if (status == kErrorSuccess) layer_.Acquire("service handle", Id(service));
    return status;
  }
  Status StartServiceW(ServiceHandle service) override {
    if (const Status error = layer_.Enter("StartServiceW", "", kServiceDisabled)) return error;
    const Status status = below_.StartServiceW(service);
    layer_.Answer(status);
    return status;
  }
  Status CloseServiceHandle(ServiceHandle handle) override {
    const Status error = layer_.Enter("CloseServiceHandle", "", kInvalidHandle);
    const Status status = below_.CloseServiceHandle(handle);
    return layer_.Released("service handle", Id(handle), error, status);
  }

 private:
  FaultLayer& layer_;
  ServicesPort& below_;
};

// Besides failing calls, this wrapper takes care that an injected error does not leave a real
// process behind on the test machine.
class Processes final : public ProcessesPort {
 public:
  Processes(FaultLayer& layer, ProcessesPort& below) : layer_(layer), below_(below) {}
  Status CreateProcessW(const char16_t* application_name, char16_t* command_line, std::uint32_t flags,
                        ProcessInformation& information) override {
    if (const Status error = layer_.Enter("CreateProcessW", Text(application_name), kAccessDenied)) return error;
    const Status status = below_.CreateProcessW(application_name, command_line, flags, information);
    layer_.Answer(status);
    // One successful creation yields two handles, for the process and its first thread. Both go
    // under one kind since CloseHandle takes either, and a caller that closes just the process
    // still leaves one on the books.
    if (status == kErrorSuccess) {
      layer_.Acquire("process handle", Id(information.process));
      layer_.Acquire("process handle", Id(information.thread));
    }
    return status;
  }
  Status AllowSetForegroundWindow(std::uint32_t process_id) override {
    if (const Status error = layer_.Enter("AllowSetForegroundWindow", "", kAccessDenied)) return error;
    const Status status = below_.AllowSetForegroundWindow(process_id);
    layer_.Answer(status);
    return status;
  }
  Status ResumeThread(ThreadHandle thread) override {
    if (const Status error = layer_.Enter("ResumeThread", "", kAccessDenied)) return error;
    const Status status = below_.ResumeThread(thread);
    layer_.Answer(status);
    return status;
  }
  Status TerminateProcess(ProcessHandle process, std::uint32_t exit_code) override {
    // The result of the real termination is dropped here: the caller gets the injected error, and
    // the record keeps it as the answer.
    if (const Status error = layer_.Enter("TerminateProcess", "", kAccessDenied)) {
      // Still ended, so that no suspended process outlives the test.
      below_.TerminateProcess(process, exit_code);
      return error;
    }
    const Status status = below_.TerminateProcess(process, exit_code);
    layer_.Answer(status);
    return status;
  }
  std::uint32_t WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) override {
    // This call answers with a wait code instead of a Status, so an injected error is turned into
    // kWaitFailed. It returns at once, without waiting below for any part of the given time.
    if (layer_.Enter("processes.WaitForSingleObject", "", kInvalidHandle) != 0) return kWaitFailed;
    const std::uint32_t answer = below_.WaitForSingleObject(process, milliseconds);
    // Just kWaitFailed is recorded as an error. Other wait codes, a timeout among them, are
    // ordinary answers and are recorded as 0.
    layer_.Answer(answer == kWaitFailed ? kInvalidHandle : 0);
    return answer;
  }
  Status GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) override {
    if (const Status error = layer_.Enter("GetExitCodeProcess", "", kInvalidHandle)) return error;
    const Status status = below_.GetExitCodeProcess(process, exit_code);
    layer_.Answer(status);
    return status;
  }
  Status CloseHandle(void* handle) override {
    const Status error = layer_.Enter("processes.CloseHandle", "", kInvalidHandle);
    // A process that a failed wait left running would keep the machine's files busy.
    const Status status = below_.CloseHandle(handle);
    return layer_.Released("process handle", Id(handle), error, status);
  }

 private:
  FaultLayer& layer_;
  ProcessesPort& below_;
};

// Mostly plain readings that hold nothing open; the crypt context is the exception and has to be
// released like a handle.
class SystemInfo final : public SystemInfoPort {
 public:
  SystemInfo(FaultLayer& layer, SystemInfoPort& below) : layer_(layer), below_(below) {}
  Status QueryPerformanceCounter(std::int64_t& count) override {
    if (const Status error = layer_.Enter("QueryPerformanceCounter", "", kInvalidFunction)) return error;
    const Status status = below_.QueryPerformanceCounter(count);
    layer_.Answer(status);
    return status;
  }
  Status QueryPerformanceFrequency(std::int64_t& frequency) override {
    if (const Status error = layer_.Enter("QueryPerformanceFrequency", "", kInvalidFunction)) return error;
    const Status status = below_.QueryPerformanceFrequency(frequency);
    layer_.Answer(status);
    return status;
  }
  // These two cannot fail on Windows: passed on, not counted.
  std::uint32_t GetCurrentThreadId() override { return below_.GetCurrentThreadId(); }
  // Because this and the thread id bypass Enter, they use up no call number, and adding or
  // removing such a call does not shift the numbers given to Start.
  void GetSystemTimeAsFileTime(std::uint64_t& time) override { below_.GetSystemTimeAsFileTime(time); }
  Status GlobalMemoryStatusEx(MemoryStatus& status_out) override {
    if (const Status error = layer_.Enter("GlobalMemoryStatusEx", "", kInvalidParameter)) return error;
    const Status status = below_.GlobalMemoryStatusEx(status_out);
    layer_.Answer(status);
    return status;
  }
  Status GetDiskFreeSpaceExW(const char16_t* directory, DiskFreeSpace& space) override {
    if (const Status error = layer_.Enter("GetDiskFreeSpaceExW", Text(directory), kNotReady)) return error;
    const Status status = below_.GetDiskFreeSpaceExW(directory, space);
    layer_.Answer(status);
    return status;
  }
  Status GetSystemTimes(SystemTimes& times) override {
    if (const Status error = layer_.Enter("GetSystemTimes", "", kAccessDenied)) return error;
    const Status status = below_.GetSystemTimes(times);
    layer_.Answer(status);
    return status;
  }
  Status CryptAcquireContextW(const char16_t* container, const char16_t* provider_name, std::uint32_t provider_type,
                              std::uint32_t flags, CryptProvider& provider) override {
    // The target is the provider name, which may be null and is then recorded as empty; the
    // container name is not recorded.
    if (const Status error = layer_.Enter("CryptAcquireContextW", Text(provider_name), kNotEnoughMemory)) return error;
    const Status status = below_.CryptAcquireContextW(container, provider_name, provider_type, flags, provider);
    layer_.Answer(status);
    if (status == kErrorSuccess) layer_.Acquire("crypt context", provider);
    return status;
  }
  Status CryptGenRandom(CryptProvider provider, std::uint32_t length, std::uint8_t* buffer) override {
    if (const Status error = layer_.Enter("CryptGenRandom", "", kGenFailure)) return error;
    const Status status = below_.CryptGenRandom(provider, length, buffer);
    layer_.Answer(status);
    return status;
  }
  Status CryptReleaseContext(CryptProvider provider) override {
    // The context is released below even when this call is made to fail, so injecting an error
    // here does not leave a real one open.
    const Status error = layer_.Enter("CryptReleaseContext", "", kInvalidHandle);
    const Status status = below_.CryptReleaseContext(provider);
    return layer_.Released("crypt context", provider, error, status);
  }

 private:
  FaultLayer& layer_;
  SystemInfoPort& below_;
};

class Locale final : public LocalePort {
 public:
  Locale(FaultLayer& layer, LocalePort& below) : layer_(layer), below_(below) {}
  Status GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) override {
    // Tells two queries for one locale apart: locale 1033 gives "1033 language" for the language
    // name type and "1033 country" for any other type.
    const std::string target = std::to_string(locale) + (type == kLocaleSIso639LangName ? " language" : " country");
    if (const Status error = layer_.Enter("GetLocaleInfoA", target, kInvalidParameter)) return error;
    const Status status = below_.GetLocaleInfoA(locale, type, data, size, written);
    layer_.Answer(status);
    return status;
  }

 private:
  FaultLayer& layer_;
  LocalePort& below_;
};

class Modules final : public ModulesPort {
 public:
  Modules(FaultLayer& layer, ModulesPort& below) : layer_(layer), below_(below) {}
  Status GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) override {
    if (const Status error = layer_.Enter("GetModuleHandleExW", "", kInvalidParameter)) return error;
    const Status status = below_.GetModuleHandleExW(flags, address, module);
    layer_.Answer(status);
    return status;
  }
  Status GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) override {
    if (const Status error = layer_.Enter("GetModuleFileNameA", "", kInvalidHandle)) return error;
    const Status status = below_.GetModuleFileNameA(module, buffer, size, length);
    layer_.Answer(status);
    return status;
  }
  Status GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size, std::uint32_t& length) override {
    if (const Status error = layer_.Enter("GetModuleFileNameW", "", kInvalidHandle)) return error;
    const Status status = below_.GetModuleFileNameW(module, buffer, size, length);
    layer_.Answer(status);
    return status;
  }
  Status LoadLibraryW(const char16_t* file_name, ModuleHandle& module) override {
    const std::string name = Text(file_name);
    if (const Status error = layer_.Enter("LoadLibraryW", name, kAccessDenied)) return error;
    const Status status = below_.LoadLibraryW(file_name, module);
    layer_.Answer(status);
    if (status == kErrorSuccess) {
      layer_.Acquire("library", Id(module));
      layer_.Name(Id(module), name);
    }
    return status;
  }
  Status GetProcAddress(ModuleHandle module, const char* name, void*& address) override {
    if (const Status error = layer_.Enter("GetProcAddress", layer_.NameOf(Id(module)) + " " + name, kProcNotFound))
      return error;
    const Status status = below_.GetProcAddress(module, name, address);
    layer_.Answer(status);
    return status;
  }
  Status FreeLibrary(ModuleHandle module) override {
    const Status error = layer_.Enter("FreeLibrary", layer_.NameOf(Id(module)), kInvalidHandle);
    const Status status = below_.FreeLibrary(module);
    return layer_.Released("library", Id(module), error, status);
  }

 private:
  FaultLayer& layer_;
  ModulesPort& below_;
};

// An event has no name to record, so its calls are told apart in the record by function, number
// and step.
class Sync final : public SyncPort {
 public:
  Sync(FaultLayer& layer, SyncPort& below) : layer_(layer), below_(below) {}
  Status CreateEventW(bool manual_reset, bool initially_signalled, EventHandle& event) override {
    if (const Status error = layer_.Enter("CreateEventW", "", kNotEnoughMemory)) return error;
    const Status status = below_.CreateEventW(manual_reset, initially_signalled, event);
    layer_.Answer(status);
    if (status == kErrorSuccess) layer_.Acquire("event", Id(event));
    return status;
  }
  Status SetEvent(EventHandle event) override {
    if (const Status error = layer_.Enter("SetEvent", "", kInvalidHandle)) return error;
    const Status status = below_.SetEvent(event);
    layer_.Answer(status);
    return status;
  }
  std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t milliseconds) override {
    if (layer_.Enter("sync.WaitForSingleObject", "", kInvalidHandle) != 0) return kWaitFailed;
    const std::uint32_t answer = below_.WaitForSingleObject(event, milliseconds);
    // A wait that times out is recorded as 0, like one that was signalled; the caller still
    // receives the exact code from below.
    layer_.Answer(answer == kWaitFailed ? kInvalidHandle : 0);
    return answer;
  }
  Status CloseHandle(EventHandle event) override {
    const Status error = layer_.Enter("sync.CloseHandle", "", kInvalidHandle);
    const Status status = below_.CloseHandle(event);
    return layer_.Released("event", Id(event), error, status);
  }

 private:
  FaultLayer& layer_;
  SyncPort& below_;
};

// Ports differ in how they report errors: the folder query uses an HRESULT while its neighbours
// use plain Win32 codes, and the record holds the plain form for both.
class Shell final : public ShellPort {
 public:
  Shell(FaultLayer& layer, ShellPort& below) : layer_(layer), below_(below) {}
  HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) override {
    if (const Status error = layer_.Enter("SHGetFolderPathW", std::to_string(csidl), kAccessDenied))
      return HResultFromWin32(error);
    const HResult result = below_.SHGetFolderPathW(csidl, flags, path);
    // Takes the Win32 code back out of the low 16 bits: 0x80070005 & 0xFFFF is 5, the same value
    // an injected refusal records. Zero and positive results count as success and are recorded as
    // 0.
    layer_.Answer(result < 0 ? static_cast<Status>(result & 0xFFFF) : 0);
    return result;
  }
  Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                   std::uint32_t& length) override {
    if (const Status error = layer_.Enter("ExpandEnvironmentStringsW", Text(source), kNotEnoughMemory)) return error;
    const Status status = below_.ExpandEnvironmentStringsW(source, destination, size, length);
    layer_.Answer(status);
    return status;
  }
  Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) override {
    if (const Status error = layer_.Enter("GetFileAttributesW", Text(path), kAccessDenied)) return error;
    const Status status = below_.GetFileAttributesW(path, attributes);
    layer_.Answer(status);
    return status;
  }

 private:
  FaultLayer& layer_;
  ShellPort& below_;
};

// Injected failures leave the caller's buffer unwritten, so its content must not be used unless
// the status is 0.
class SystemVolume final : public SystemVolumePort {
 public:
  SystemVolume(FaultLayer& layer, SystemVolumePort& below) : layer_(layer), below_(below) {}
  // GetVersion cannot fail: passed on, not counted.
  std::uint32_t GetVersion() override { return below_.GetVersion(); }
  Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) override {
    if (const Status error = layer_.Enter("GetSystemDirectoryW", "", kAccessDenied)) return error;
    const Status status = below_.GetSystemDirectoryW(buffer, capacity);
    layer_.Answer(status);
    return status;
  }
  Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) override {
    if (const Status error = layer_.Enter("GetVolumePathNameW", Text(path), kAccessDenied)) return error;
    const Status status = below_.GetVolumePathNameW(path, buffer, capacity);
    layer_.Answer(status);
    return status;
  }
  Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                           std::uint32_t capacity) override {
    if (const Status error = layer_.Enter("GetVolumeNameForVolumeMountPointW", Text(mount_point), kNotReady))
      return error;
    const Status status = below_.GetVolumeNameForVolumeMountPointW(mount_point, buffer, capacity);
    layer_.Answer(status);
    return status;
  }

 private:
  FaultLayer& layer_;
  SystemVolumePort& below_;
};

}  // namespace

// Holds the wrappers by value, each with a reference to the layer and to its own port below. Every
// pointer in below is dereferenced during construction, so none may be null, and the ports it
// names must outlive the layer.
struct FaultLayer::Ports {
  Ports(FaultLayer& layer, const Backends& below)
      : registry(layer, *below.registry),
        files(layer, *below.files),
        devices(layer, *below.devices),
        firmware(layer, *below.firmware),
        services(layer, *below.services),
        processes(layer, *below.processes),
        system_info(layer, *below.system_info),
        locale(layer, *below.locale),
        modules(layer, *below.modules),
        sync(layer, *below.sync),
        shell(layer, *below.shell),
        system_volume(layer, *below.system_volume) {}
  Registry registry;
  Files files;
  Devices devices;
  Firmware firmware;
  Services services;
  Processes processes;
  SystemInfo system_info;
  Locale locale;
  Modules modules;
  Sync sync;
  Shell shell;
  SystemVolume system_volume;
};

// The wrappers receive *this before the layer is fully built, which works because their
// constructors just store the reference. That reference also ties the layer to its address: it
// must not be moved while the wrappers are in use.
FaultLayer::FaultLayer(const Backends& below) : ports_(std::make_unique<Ports>(*this, below)) {
  // These pointers lead into the heap object owned by ports_, so they are valid as long as the
  // layer lives. Designated initialisers have to follow the order in which Backends declares its
  // members.
  backends_ = Backends{.modules = &ports_->modules,
                       .sync = &ports_->sync,
                       .registry = &ports_->registry,
                       .shell = &ports_->shell,
                       .processes = &ports_->processes,
                       .system_info = &ports_->system_info,
                       .files = &ports_->files,
                       .locale = &ports_->locale,
                       .devices = &ports_->devices,
                       .system_volume = &ports_->system_volume,
                       .firmware = &ports_->firmware,
                       .services = &ports_->services};
}

// Defined here, after Ports is complete, because destroying the object behind ports_ needs its
// full definition.
FaultLayer::~FaultLayer() = default;

// Numbers in fail count from 1 within this recording: {3} fails the third counted call, and an
// empty set records without failing anything. The books and names are kept, so a handle left open
// before Start still shows in Held.
void FaultLayer::Start(std::set<int> fail) {
  fail_ = std::move(fail);
  calls_.clear();
  step_.clear();
}

Status FaultLayer::Enter(const char* function, std::string target, Status error) {
  PortCall call;
  // Taken before the call is stored, so the first one after Start gets 1; with two calls recorded,
  // the next is 3 and is injected if fail_ contains 3.
  call.index = static_cast<int>(calls_.size()) + 1;
  call.function = function;
  call.target = std::move(target);
  call.step = step_;
  call.injected = fail_.count(call.index) != 0;
  // For a call that goes through, 0 is a provisional answer until the wrapper reports the real one
  // with Answer.
  call.answer = call.injected ? error : 0;
  calls_.push_back(std::move(call));
  // The local call has been moved from, so the decision is read back from the stored entry.
  return calls_.back().injected ? error : 0;
}

// An injected call keeps the error set by Enter, even if the real operation was run as well and
// succeeded. The check for an empty record makes an early call harmless.
void FaultLayer::Answer(Status answer) {
  if (!calls_.empty() && !calls_.back().injected) calls_.back().answer = answer;
}

// The first handle of a kind creates its entry, so a new kind needs no registration, but the text
// must match the one given to Released exactly.
void FaultLayer::Acquire(const char* kind, std::uintptr_t handle) { held_[kind].insert(handle); }

// Common ending of the closing calls. The books follow what really happened below, while the
// caller is told the injected error first. With error 6 and status 0 the handle comes off the
// books and the answer is 6; with error 0 and status 6 the answer is also 6, but the handle stays
// booked and shows as a leak.
Status FaultLayer::Released(const char* kind, std::uintptr_t handle, Status error, Status status) {
  if (status == kErrorSuccess) Release(kind, handle);
  const Status answer = error != 0 ? error : status;
  // Has an effect just for a call that was not injected, whose record still holds the provisional
  // 0.
  Answer(answer);
  return answer;
}

void FaultLayer::Release(const char* kind, std::uintptr_t handle) {
  // Indexing creates an empty entry for a kind not seen before; Held leaves such empty entries
  // out.
  auto& held = held_[kind];
  const auto found = held.find(handle);
  // A release of something this layer never saw acquired counts as a fault too.
  if (found == held.end())
    held_[std::string(kind) + " released but not acquired"].insert(handle);
  else
    held.erase(found);
}

// Empty when everything except libraries has been given back. Unmatched releases appear under
// their own longer kind, and so does an unmatched library release, since the comparison is with
// "library" exactly.
std::map<std::string, int> FaultLayer::Held() const {
  std::map<std::string, int> held;
  for (const auto& [kind, handles] : held_)
    if (!handles.empty() && kind != "library") held[kind] = static_cast<int>(handles.size());
  return held;
}

int FaultLayer::LibrariesHeld() const {
  // Uses find because indexing would insert an entry, which a const method cannot do; a kind that
  // was never booked counts as 0.
  const auto found = held_.find("library");
  return found == held_.end() ? 0 : static_cast<int>(found->second.size());
}

// An unknown handle gives an empty string instead of an error, so a call on a handle opened
// elsewhere can still be recorded.
std::string FaultLayer::NameOf(std::uintptr_t handle) const {
  const auto found = names_.find(handle);
  return found == names_.end() ? std::string() : found->second;
}

}  // namespace vtx::test::faults
