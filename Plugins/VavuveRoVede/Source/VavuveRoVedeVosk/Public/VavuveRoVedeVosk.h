// The on-device recogniser: registered as "Vosk" with the speech plug-in's module when this module
// starts. Each of its sessions runs one recogniser at 16 kHz on its session thread; models are loaded
// once per model name and shared by every session through a reference-counted cache.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "HAL/CriticalSection.h"
#include "Modules/ModuleInterface.h"
#include "VavuveRoVedeSession.h"

struct VoskModel;
struct VoskRecognizer;

class VAVUVEROVEDEVOSK_API FVavuveRoVedeVoskRecognizer : public IVavuveRoVedeRecognizerInterface
{
public:
	FName GetRecognizerName() const override;
	// A session of this recogniser; with a locale and a path it is set to that model (the locale's
	// name is the model's cache key).
	TUniquePtr<FVavuveRoVedeSession> CreateSession(const FName& Locale, const FString& ModelPath) override;
};

class VAVUVEROVEDEVOSK_API FVavuveRoVedeVoskModule : public IModuleInterface
{
public:
	// Registers the recogniser unless one of its name is registered already.
	void StartupModule() override;
	void ShutdownModule() override;

	TSharedPtr<FVavuveRoVedeVoskRecognizer, ESPMode::ThreadSafe> Recognizer;

	// Set while the module is started.
	static bool VoskDllLoaded;
};

struct FVoskModelHolder
{
	VoskModel* Model = nullptr;
	int32 RefCount = 0;
};

class VAVUVEROVEDEVOSK_API FVavuveRoVedeVoskSession : public FVavuveRoVedeSession
{
public:
	FVavuveRoVedeVoskSession();
	~FVavuveRoVedeVoskSession() override;

	// A model handle with one more reference (loaded from the folder when not cached), or null.
	static VoskModel* ReferenceVoskModel(const FName& InModelName, const FString& InModelPath);
	// Gives one reference back; the model is freed with the last one.
	static void DereferenceVoskModel(const FName& InModelName);
	// Chunks the recogniser has taken so far (for measuring).
	int64 GetProcessedChunks() const { return ProcessedChunks.load(); }

	// References held on the model of that name (0 when it is not loaded).
	static int32 GetModelRefCount(const FName& InModelName);

	static TMap<FName, FVoskModelHolder> LoadedVoskModels;
	static FCriticalSection VoskModelsMutex;

protected:
	bool RunRecognition() override;
	void CleanupRecognition() override;

private:
	void ReleaseModel();

	TArray<float> MonoScratch;
	TArray<float> ResampleScratch;
	bool bAudioSinceFinal = false;
	VoskRecognizer* Recognizer = nullptr;
	VoskModel* Model = nullptr;
	std::atomic<int64> ProcessedChunks{0};
	FName LoadedModelName;
};

// The recogniser's JSON answers as results.
namespace VoskSession
{
	// One result per object of "alternatives", else the answer's own; true when there is any.
	VAVUVEROVEDEVOSK_API bool ParseJson(const FString& Json, TArray<FSTLSpeechResult>& Out);
	// Final ("text") or partial ("partial") text and its words; false without text.
	VAVUVEROVEDEVOSK_API bool GetResult(const TSharedPtr<FJsonObject>& Object, FSTLSpeechResult& Out);
}
