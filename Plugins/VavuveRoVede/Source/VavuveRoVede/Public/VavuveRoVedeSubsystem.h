// The speech plug-in's game-instance subsystem: the recognition locales it knows, which of them
// have their model on this device, and the current locale, switched on request with events before
// and after the switch. The recogniser that listens in the current locale builds on it.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Engine/LatentActionManager.h"
#include "Templates/UniquePtr.h"
#include "UObject/ScriptDelegates.h"
#include "VavuveRoVedeSubsystem.generated.h"

class FVavuveRoVedeSession;

// One recognition locale: its recogniser, its key and where its model lives.
USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTULocale
{
	GENERATED_BODY()

	// Recogniser that serves the locale; also a folder level of the model path.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName Recognizer = FName(TEXT("vosk"));

	// The locale's key, a language tag; compared without regard to case.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName Locale;

	// Folder of the model below the recogniser's models folder.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString ModelFolderName;

	// Preference among entries of the same locale.
	UPROPERTY(EditAnywhere)
	int32 LocalePriority = 0;

	// Full path of the model folder, filled when the model is found.
	UPROPERTY(BlueprintReadOnly, Transient)
	FString ModelFolderPath;

	// The model folder exists on this device.
	UPROPERTY(BlueprintReadOnly, Transient)
	bool ModelReady = false;
};

// The two output pins of the latent locale switch.
UENUM(BlueprintType)
enum class EStUSetLocaleExecs : uint8
{
	Success = 0,
	Failure = 1,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnVavuveRoVedeLocaleChange, FName, locale, FName, implementation, FString, modelPath);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnVavuveRoVedeLocaleChangeFailed, FName, locale, FName, implementation, FString, reason);

UCLASS(Config = Game)
class VAVUVEROVEDE_API UVavuveRoVedeSubsystem : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// Marks the configured locales whose model is present as ready, then selects DefaultLocale.
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Switches to the locale (blockOnLoad is accepted and not used; a requested recogniser of none
	// means any). A locale not configured is served by the default recogniser when a model folder
	// of that name (compared without regard to case) has been downloaded. True when the locale is
	// or becomes current, or the switch is deferred behind one in progress; false when no model for
	// it is on this device (no switch begins and nothing is broadcast), or, after
	// OnVavuveRoVedeLocaleChangeFailed, when the entry it switched to is not ready.
	UFUNCTION(BlueprintCallable)
	bool SetLocale(FName Locale, bool blockOnLoad, FName RequestedRecognizer);

	// The latent form of SetLocale: the Success or Failure pin fires once the switch has completed.
	// A request made while one of the same caller waits becomes its next request.
	UFUNCTION(BlueprintCallable)
	static void BP_SetLocale(UObject* WorldContextObject, FName locale, bool blockOnLoad, FName requestedRecognizer, EStUSetLocaleExecs& OutExecs,
		FLatentActionInfo LatentInfo);

	// A session (not started) of the recogniser that serves the locale (none: the current locale),
	// or null when no ready entry or no registered recogniser serves it.
	TUniquePtr<FVavuveRoVedeSession> CreateSpeechRecognitionSession(FName Locale, FName Recognizer) const;

	// The ready entry for (Locale, Recognizer): an exact recogniser match first, else the highest
	// priority (the earliest ready on a tie; never below 0); -1 when none.
	int32 ChooseLocale(FName Locale, FName Recognizer) const;

	// Copies the current locale; false (output untouched) when no locale is current.
	UFUNCTION(BlueprintCallable)
	bool GetCurrentLocale(FSTULocale& currentLocale) const;

	// Makes the locale available once its model folder exists (after a model download): its first
	// configured entry is listed once more with each call; a locale the table does not list changes
	// nothing (SetLocale takes its folder in). Does not select it.
	UFUNCTION(BlueprintCallable)
	void AddAvailableLocales(FName Locale);

	// Copies of the ready locales in the order they became ready.
	UFUNCTION(BlueprintCallable)
	void GetAvailableLocales(TArray<FSTULocale>& availableLocales) const;

	UFUNCTION(BlueprintPure)
	bool HasLocaleSet() const { return CurrentLocaleIndex != -1; }
	UFUNCTION(BlueprintPure)
	bool IsChangingLocale() const { return bChangingLocale; }

	// <data directory>/VavuveRoVede/<recogniser>/models/<model folder>, written whether or not it
	// exists; true when that folder exists. Recogniser and folder must be plain names.
	static bool GetLocaleModelPath(const FSTULocale& Locale, FString& OutPath);
	// <data directory>/VavuveRoVede/vosk/models: where downloaded models of the default recogniser go.
	static FString GetDefaultModelsDirectory();

	// Locale selected at start; none = no locale until someone sets one.
	UPROPERTY(Config)
	FName DefaultLocale;

	// All known locales; indices into it identify a locale.
	UPROPERTY(Config)
	TArray<FSTULocale> Locales;

	UPROPERTY(BlueprintAssignable)
	FOnVavuveRoVedeLocaleChange OnVavuveRoVedeLocaleChanging;
	UPROPERTY(BlueprintAssignable)
	FOnVavuveRoVedeLocaleChange OnVavuveRoVedeLocaleChanged;
	UPROPERTY(BlueprintAssignable)
	FOnVavuveRoVedeLocaleChangeFailed OnVavuveRoVedeLocaleChangeFailed;

	// Indices into Locales of the locales whose model is present, in the order they became ready.
	UPROPERTY()
	TArray<int32> ReadyLocaleIndices;

	int32 CurrentLocaleIndex = -1;
	bool bChangingLocale = false;
	// A switch asked for while another was in progress; none = no request.
	FName PendingLocale;
	FName PendingRecognizer;
	// Incremented at the start of every switch.
	int32 LocaleChangeCount = -1;

	static const TCHAR* const LocaleNotReadyReason;

private:
	// Marks the entry ready when its model folder exists; true when it is ready.
	bool CheckModel(int32 Index);
	// Makes a ready entry of the locale from the models on this device: the first configured entry
	// of the locale, else a new entry of the default recogniser for a downloaded folder of that name.
	void AdoptModel(FName Locale);
};
