#pragma once

// A layer over a whole set of backends that counts every port call, can make one chosen call (or
// a few) fail with an error of the kind that call really answers, and counts what the calls
// acquire and release: registry keys, files, file locks, devices, sections, views, service
// handles, process and thread handles, cryptographic contexts, loaded libraries and events.
// Releases always reach the backend below, also when they are made to report a failure, so that a
// failed release never leaves the machine below in a state the next run would see.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace vtx::test::faults {

struct PortCall {
  int index = 0;                // 1-based, in the order the run made them
  std::string function;         // the port function: "RegOpenKeyExW", "files.CreateFileW", ...
  std::string target;           // what it was about: key path, file path, device, value name
  std::string step;             // the step of the scenario that made it
  platform::Status answer = 0;  // what it answered (the injected error when it was failed)
  bool injected = false;
};

class FaultLayer {
 public:
  explicit FaultLayer(const platform::Backends& below);
  ~FaultLayer();
  FaultLayer(const FaultLayer&) = delete;
  FaultLayer& operator=(const FaultLayer&) = delete;

  // The ports of this layer; install them with ScopedBackends.
  [[nodiscard]] const platform::Backends& backends() const { return backends_; }

  // Starts a run: forgets the calls, fails the calls of `fail` (1-based indexes; none: a clean
  // run). Resource counts carry on, so that a leak of one run shows in the balance after it.
  void Start(std::set<int> fail = {});
  void Step(std::string step) { step_ = std::move(step); }

  [[nodiscard]] const std::vector<PortCall>& calls() const { return calls_; }
  // What is still held, by kind ("registry key", "file", ...); kinds at zero are left out.
  [[nodiscard]] std::map<std::string, int> Held() const;
  // Libraries loaded and not freed since the layer was made.
  [[nodiscard]] int LibrariesHeld() const;

  // Used by the ports: records the call and answers the error to inject (0: pass it on).
  platform::Status Enter(const char* function, std::string target, platform::Status error);
  void Answer(platform::Status answer);
  void Acquire(const char* kind, std::uintptr_t handle);
  void Release(const char* kind, std::uintptr_t handle);
  // Ends a release call: lets the handle go when the backend below released it, and answers the
  // injected error (when there is one) in place of the backend's answer.
  platform::Status Released(const char* kind, std::uintptr_t handle, platform::Status error, platform::Status status);
  void Name(std::uintptr_t handle, std::string name) { names_[handle] = std::move(name); }
  [[nodiscard]] std::string NameOf(std::uintptr_t handle) const;

 private:
  struct Ports;
  std::unique_ptr<Ports> ports_;
  platform::Backends backends_;
  std::set<int> fail_;
  std::vector<PortCall> calls_;
  std::string step_;
  std::map<std::string, std::multiset<std::uintptr_t>> held_;
  std::map<std::uintptr_t, std::string> names_;
};

}  // namespace vtx::test::faults
