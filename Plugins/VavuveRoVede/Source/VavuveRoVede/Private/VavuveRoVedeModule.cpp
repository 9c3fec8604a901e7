/*
 * Finds recognisers by name in a map and loads the module that should supply one when the name is
 * not there yet.
 */
#include "VavuveRoVedeModule.h"

#include "Modules/ModuleManager.h"
#include "VavuveRoVedeSession.h"

IMPLEMENT_MODULE(FVavuveRoVedeModule, VavuveRoVede)

FVavuveRoVedeModule& FVavuveRoVedeModule::Get()
{
	return FModuleManager::LoadModuleChecked<FVavuveRoVedeModule>(TEXT("VavuveRoVede"));
}

TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe> FVavuveRoVedeModule::GetRecognizer(const FName& RecognizerName)
{
	if (RecognizerName.IsNone())
	{
		return nullptr;
	}
	if (const TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe>* Found = Recognizers.Find(RecognizerName))
	{
		return *Found;
	}
	// The name is built from a fixed prefix: recogniser Foo asks for module VavuveRoVedeFoo.
	const FName ModuleName(*FString::Printf(TEXT("VavuveRoVede%s"), *RecognizerName.ToString()));
	FModuleManager& Modules = FModuleManager::Get();
	if (!Modules.IsModuleLoaded(ModuleName))
	{
		Modules.LoadModule(ModuleName);
	}
	// Searched again because loading may have added the entry; if not, the caller gets null.
	const TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe>* Found = Recognizers.Find(RecognizerName);
	return Found ? *Found : nullptr;
}
