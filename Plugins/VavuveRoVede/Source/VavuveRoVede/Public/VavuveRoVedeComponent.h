// The component through which an actor listens for speech. It owns one recognition session for the
// speech subsystem's current locale (or a fixed locale of its own), feeds it from an audio generator
// (the microphone capture) and/or a submix of the mixer, listens while active, and each tick hands the
// session's results to its partial and final delegates. Deactivating hands over the last result at once.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Generators/AudioGenerator.h"
#include "HAL/CriticalSection.h"
#include "ISubmixBufferListener.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"
#include "VavuveRoVedeResult.h"
#include "VavuveRoVedeComponent.generated.h"

class FVavuveRoVedeSession;
class USoundSubmix;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVavuveRoVedeSpeechResult, const FSTLSpeechResult&);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FVavuveRoVedeBeginListen);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FVavuveRoVedeSessionModelLoaded, FName, model_ID);

// Listens to one submix of one audio device and passes every buffer to its callback.
class VAVUVEROVEDE_API FSTUSubmixListener : public ISubmixBufferListener
{
public:
	using FCallback = TFunction<void(const USoundSubmix*, float*, int32, int32, int32, double)>;

	FSTUSubmixListener(FCallback InCallback, uint32 InDeviceId, USoundSubmix* InSubmix);
	~FSTUSubmixListener() override;

	void OnNewSubmixBuffer(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate, double AudioClock) override;

	void RegisterToSubmix();
	void UnregisterFromSubmix();

	FCallback Callback;
	uint32 DeviceId = 0;
	TWeakObjectPtr<USoundSubmix> Submix;
	bool bRegistered = false;
};

UCLASS(ClassGroup = (Speech), meta = (BlueprintSpawnableComponent))
class VAVUVEROVEDE_API UVavuveRoVedeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVavuveRoVedeComponent();

	void BeginDestroy() override;
	void Activate(bool bReset = false) override;
	void Deactivate() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// The generator the session hears from now on (null: none).
	UFUNCTION(BlueprintCallable)
	void SetAudioGenerator(UAudioGenerator* Generator);
	UAudioGenerator* GetAudioGenerator() const { return AudioGenerator; }
	// The mixer submix the session hears on the owner's audio device (null: none).
	UFUNCTION(BlueprintCallable)
	void SetSubmix(USoundSubmix* InSubmix);

	// Locale handlers of the speech subsystem, bound by name.
	UFUNCTION()
	void OnVavuveRoVedeLocaleChanging(FName locale, FName recognizer, FString modelPath);
	UFUNCTION()
	void OnVavuveRoVedeLocaleChanged(FName locale, FName recognizer, FString modelPath);
	// The override's locale became ready: a session for it replaces any other.
	UFUNCTION()
	void OnOverrideLocaleReady(FName locale, FName recognizer, bool success);

	// Hands every result the session has queued to the partial and final delegates, in order.
	UFUNCTION(BlueprintCallable)
	void FlushRecognizerResults();
	UFUNCTION(BlueprintCallable)
	bool HasRecognitionSession() const;

	// The session, for inspection (null when there is none).
	FVavuveRoVedeSession* GetSession() const { return Session.Get(); }

	// Game thread.
	FOnVavuveRoVedeSpeechResult OnPartialResult;
	FOnVavuveRoVedeSpeechResult OnFinalResult;
	// Raised on the game thread after each result batch the session queued.
	UPROPERTY(BlueprintAssignable)
	FVavuveRoVedeBeginListen OnListenBegin;
	UPROPERTY(BlueprintAssignable)
	FVavuveRoVedeSessionModelLoaded OnSessionModelLoaded;

	// None: follow the speech subsystem's current locale; otherwise always this locale.
	UPROPERTY(EditAnywhere, AdvancedDisplay)
	FName LocaleOverride;
	// The recogniser asked for with LocaleOverride (none: any).
	UPROPERTY(EditAnywhere, AdvancedDisplay)
	FName RecognizerOverride;
	UPROPERTY(BlueprintReadOnly)
	TObjectPtr<UAudioGenerator> AudioGenerator = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<USoundSubmix> Submix = nullptr;

private:
	class UVavuveRoVedeSubsystem* GetSpeechSubsystem() const;
	// Under SessionLock: starts the new session, binds its batch notice and listens when active.
	void StartSessionLocked();
	void DestroySessionLocked();
	// Audio threads: queues a copy of the samples when the session listens.
	void QueueAudio(const float* Samples, int32 NumSamples, int32 NumChannels, int32 SampleRate);
	void OnGeneratorAudio(const float* Samples, int32 NumSamples);
	void OnSubmixAudio(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, int32 SampleRate, double AudioClock);
	void OnSessionModelLoadedCB(FName ModelName);
	void OnBeginListen();
	void RegisterToRelevantAudioDevices();
	void UnregisterFromAllAudioDevices();
	void AddSubmixListener(uint32 DeviceId);
	void OnNewDeviceCreated(uint32 DeviceId);
	void OnDeviceDestroyed(uint32 DeviceId);
	void Teardown();

	FCriticalSection SessionLock;
	// This component, weakly: set when play begins, read by the session's notices.
	TWeakObjectPtr<UVavuveRoVedeComponent> WeakSelf;
	FAudioGeneratorHandle GeneratorHandle;
	// The generator the block function is registered with (it may go before this component).
	TWeakObjectPtr<UAudioGenerator> RegisteredGenerator;
	TUniquePtr<FVavuveRoVedeSession> Session;
	TMap<uint32, TUniquePtr<FSTUSubmixListener>> SubmixListeners;
	bool bRegisteredToAudioDevices = false;
	FDelegateHandle DeviceCreatedHandle;
	FDelegateHandle DeviceDestroyedHandle;
	FDelegateHandle ModelLoadedHandle;
};
