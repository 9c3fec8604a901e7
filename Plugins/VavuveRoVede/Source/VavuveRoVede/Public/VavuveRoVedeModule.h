// The speech plug-in's engine module: the registry of speech recognisers by name (names compare
// without regard to case). A recogniser module adds its entry when it starts.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

class IVavuveRoVedeRecognizerInterface;

class VAVUVEROVEDE_API FVavuveRoVedeModule : public IModuleInterface
{
public:
	void StartupModule() override {}
	void ShutdownModule() override {}

	// The module, loaded when it is not yet.
	static FVavuveRoVedeModule& Get();

	// The registered recogniser; when there is none, loads the module "VavuveRoVede<Name>" (whose
	// start-up registers it) and looks again. Null when still none.
	TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe> GetRecognizer(const FName& RecognizerName);

	TMap<FName, TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe>> Recognizers;
};
