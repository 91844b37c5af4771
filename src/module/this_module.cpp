#include "module/this_module.h"

#include "translation/ga_translator.h"
#include "translation/zorbel_translator.h"

namespace vtx::gamification::detail {
namespace {

const char module_anchor = 0;

std::shared_ptr<ThisModule> MakeThisModule() {
  // Not the make-shared form: the count block is separate, and the deleter calls the virtual
  // destructor.
  return std::shared_ptr<ThisModule>(new ThisModule);
}

}  // namespace

constinit ModuleObject module_object{lifetime::impl::library_trackers, &MakeThisModule};

std::int32_t ThisModule::GetBaseIfcVersion() const { return kBaseIfcVersion; }
const void* ThisModule::GetModuleAddress() const { return &module_anchor; }
std::int32_t ThisModule::GetIfcVersion() const { return kIfcVersion; }
std::int32_t ThisModule::GetBuildConfiguration() const { return kReleaseBuildConfiguration; }
std::int32_t ThisModule::GetModuleIfcVersion() const { return kModuleIfcVersion; }

std::shared_ptr<event_manager::zorbel::IEventTranslator> ThisModule::CreateZorbelTranslator() {
  return std::make_shared<ZorbelTranslator>();
}

std::shared_ptr<event_manager::google_analytics::IEventTranslator> ThisModule::CreateGaTranslator() {
  return std::make_shared<event_manager::google_analytics::GaTranslator>();
}

}  // namespace vtx::gamification::detail
