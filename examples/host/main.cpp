// A minimal host of the gamification module: loads the module file at run time, takes the module
// object from its factory, makes both translators, has each translate one client-update event
// and prints what they answer. Exit status 0 when both translated the event, 1 otherwise.
//
//   gamification-example-host [MODULE_FILE]

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gamification/gamification.h>

namespace {

namespace em = vtx::event_manager;

// The loaded module file; unloaded last, after every object taken from it is gone.
class ModuleLibrary {
 public:
  explicit ModuleLibrary(const std::string& file_name) {
#if defined(_WIN32)
    std::wstring wide(file_name.size() + 1, L'\0');
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, file_name.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    if (length > 0) handle_ = ::LoadLibraryW(wide.c_str());
    if (handle_ == nullptr) error_ = "error " + std::to_string(::GetLastError());
#else
    handle_ = ::dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = ::dlerror();
#endif
  }
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;
  ~ModuleLibrary() {
#if defined(_WIN32)
    if (handle_ != nullptr) ::FreeLibrary(handle_);
#else
    if (handle_ != nullptr) ::dlclose(handle_);
#endif
  }

  [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
  [[nodiscard]] const std::string& error() const { return error_; }

  [[nodiscard]] void* Find(const char* symbol) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(::GetProcAddress(handle_, symbol));
#else
    return ::dlsym(handle_, symbol);
#endif
  }

 private:
#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
  std::string error_;
};

// The host's event: fixed at construction, as the translators expect.
class ExampleEvent final : public em::IEvent {
 public:
  ExampleEvent(em::EventKind kind, em::EventParameters parameters) : kind_(kind), parameters_(std::move(parameters)) {}

  std::int32_t GetBaseIfcVersion() const override { return kBaseIfcVersion; }
  const void* GetModuleAddress() const override { return &kSourceName; }
  std::int32_t GetIfcVersion() const override { return kIfcVersion; }
  std::uint64_t GetSequenceNumber() const override { return 1; }
  em::EventKind GetKind() const override { return kind_; }
  std::int64_t GetTimestamp() const override { return 0; }
  const std::u16string& GetSourceName() const override { return kSourceName; }
  std::int32_t GetGroup() const override { return kind_.group; }
  std::int32_t GetSubgroup() const override { return kind_.subgroup; }
  std::int32_t GetId() const override { return kind_.id; }
  bool HasParameter(const std::u16string& name) const override { return parameters_.contains(name); }
  const em::EventParameter* FindParameter(const std::u16string& name) const override {
    const auto found = parameters_.find(name);
    return found == parameters_.end() ? nullptr : &found->second;
  }
  std::u16string GetTextParameter(const std::u16string& name) const override {
    const em::EventParameter* found = FindParameter(name);
    return found != nullptr && found->kind == em::EventParameter::kText ? found->text : std::u16string();
  }
  std::int64_t GetNumberParameter(const std::u16string& name) const override {
    const em::EventParameter* found = FindParameter(name);
    return found != nullptr && found->kind == em::EventParameter::kNumber ? found->number : 0;
  }
  std::uint32_t GetParameterCount() const override { return static_cast<std::uint32_t>(parameters_.size()); }
  const em::EventParameters& GetParameters() const override { return parameters_; }

 private:
  static inline const std::u16string kSourceName = u"updater";
  em::EventKind kind_;
  em::EventParameters parameters_;
};

constexpr char kTrackingId[] = "UA-12345678-1";
constexpr std::int32_t kClientUpdateId = 13;

em::EventParameter Text(const char16_t* text) { return {em::EventParameter::kText, text, 0}; }

int UseModule(const ModuleLibrary& library, const std::string& module_file) {
  const auto create = reinterpret_cast<vtx::gamification::detail::CreateModuleFunction>(
      library.Find(vtx::gamification::detail::kCreateModuleSymbol));
  if (create == nullptr) {
    std::fprintf(stderr, "gamification-example-host: %s has no module factory\n", module_file.c_str());
    return 1;
  }

  const std::shared_ptr<vtx::gamification::IModule> module = create();
  // A module of another interface level would be called through the wrong slots.
  if (module->GetIfcVersion() != vtx::ModuleInterfaceBase::kIfcVersion ||
      module->GetModuleIfcVersion() != vtx::gamification::IModule::kModuleIfcVersion) {
    std::fprintf(stderr, "gamification-example-host: the module's interface versions do not match\n");
    return 1;
  }
  std::printf("module: %s\n", module_file.c_str());

  const auto event =
      std::make_shared<ExampleEvent>(em::EventKind{em::kProductEventGroup, em::kProductEventSubgroup, kClientUpdateId},
                                     em::EventParameters{{u"new", Text(u"2.1.0")}, {u"previous", Text(u"2.0.4")}});

  const auto analytics = module->CreateGaTranslator();
  const std::string hit = analytics->Translate(event, kTrackingId);
  std::printf("hit: %s\n", hit.c_str());

  const auto telemetry = module->CreateZorbelTranslator();
  const em::TranslationResult result = telemetry->Translate(event);
  std::string path;
  if (result.event) {
    for (const std::int32_t step : result.event->GetPath()) {
      if (!path.empty()) path += ',';
      path += std::to_string(step);
    }
  }
  std::printf("telemetry: status %d, path %s\n", static_cast<int>(result.status), path.c_str());

  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "gamification-example-host: cannot write the output\n");
    return 1;
  }
  return !hit.empty() && result.status == em::TranslationResult::kTranslated ? 0 : 1;
}

int Run(const std::string& module_file) {
  const ModuleLibrary library(module_file);
  if (!library.loaded()) {
    std::fprintf(stderr, "gamification-example-host: cannot load %s: %s\n", module_file.c_str(),
                 library.error().c_str());
    return 1;
  }
  // The module's own exceptions cross into the host: one runtime, one set of classes. They are
  // caught while the library is loaded, since their code lives in it.
  try {
    return UseModule(library, module_file);
  } catch (const vtx::exceptions::detail::base& failure) {
    std::fprintf(stderr, "gamification-example-host: %s (code %d)\n", failure.what(), static_cast<int>(failure.code()));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gamification-example-host: %s\n", failure.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: gamification-example-host [MODULE_FILE]\n");
    return 2;
  }
  return Run(argc == 2 ? argv[1] : GAMIFICATION_EXAMPLE_MODULE);
}
