// The voice plug-in's module: nothing at start (the voice engine starts on first use); at shutdown
// the voice manager lets go of the room, the microphone and the voice library.
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "VornicVoiceManager.h"

class FVornicLiveKitModule : public IModuleInterface
{
public:
	void ShutdownModule() override { FVornicVoiceManager::Get().Shutdown(); }
};

IMPLEMENT_MODULE(FVornicLiveKitModule, VornicLiveKit)
