/*
 * Feeds audio from a generator or a submix into a speech recognition session and broadcasts what
 * the session returns. Both sources end in QueueAudio, which hands copies to the session while it
 * listens; TickComponent later fetches the results and raises the delegates. Locale events from
 * the subsystem replace the session or its model, and SessionLock keeps those changes apart from
 * arriving audio. Teardown cuts the sources and events off first and destroys the session last.
 */
#include "VavuveRoVedeComponent.h"

#include "Async/Async.h"
#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/ScopeLock.h"
#include "Sound/SoundSubmix.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeSubsystem.h"

FSTUSubmixListener::FSTUSubmixListener(FCallback InCallback, uint32 InDeviceId, USoundSubmix* InSubmix)
	: Callback(MoveTemp(InCallback)), DeviceId(InDeviceId), Submix(InSubmix)
{
}

// Destroying a listener also unregisters it, so the component ends a registration by removing the
// entry from SubmixListeners.
FSTUSubmixListener::~FSTUSubmixListener()
{
	UnregisterFromSubmix();
}

void FSTUSubmixListener::OnNewSubmixBuffer(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate,
	double AudioClock)
{
	if (Callback)
	{
		Callback(OwningSubmix, AudioData, NumSamples, NumChannels, SampleRate, AudioClock);
	}
}

void FSTUSubmixListener::RegisterToSubmix()
{
	FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
	// The device is looked up by id at each use instead of being kept as a pointer. If it is gone,
	// bRegistered stays false and there is nothing to undo later.
	FAudioDevice* Device = Manager ? Manager->GetAudioDeviceRaw(DeviceId) : nullptr;
	if (Device)
	{
		// The mixer runs on the engine's audio tick, so the registration holds from the next buffer.
		Device->RegisterSubmixBufferListener(this, Submix.Get());
		bRegistered = true;
	}
}

void FSTUSubmixListener::UnregisterFromSubmix()
{
	// The flag makes a repeated call, such as an explicit one followed by the destructor, do
	// nothing.
	if (bRegistered)
	{
		FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
		if (FAudioDevice* Device = Manager ? Manager->GetAudioDeviceRaw(DeviceId) : nullptr)
		{
			Device->UnregisterSubmixBufferListener(this, Submix.Get());
		}
	}
	bRegistered = false;
}

UVavuveRoVedeComponent::UVavuveRoVedeComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// Ticking is allowed but stays off until Activate turns it on, since the tick's work is
	// following the device and delivering results.
	PrimaryComponentTick.bStartWithTickEnabled = false;
	bAutoActivate = false;
}

UVavuveRoVedeSubsystem* UVavuveRoVedeComponent::GetSpeechSubsystem() const
{
	const UWorld* World = GetWorld();
	const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	return GameInstance ? GameInstance->GetSubsystem<UVavuveRoVedeSubsystem>() : nullptr;
}

// The caller holds SessionLock and has just assigned Session, which may be null if none could be
// created. The notice is bound before the session starts, so one raised early finds its handler.
void UVavuveRoVedeComponent::StartSessionLocked()
{
	if (!Session)
	{
		return;
	}
	// Every session raises the begin-listen notice, also one made after a later locale change.
	Session->OnResultsAvailable.BindLambda([WeakThis = WeakSelf]() {
		if (UVavuveRoVedeComponent* Self = WeakThis.Get())
		{
			Self->OnBeginListen();
		}
	});
	Session->StartSession();
	// A component activated before its session existed begins listening here, because Activate had
	// no session to switch on.
	if (IsActive())
	{
		Session->SetListening(true);
	}
}

// The caller holds SessionLock. The session is stopped and waited for before its pointer is
// released, and a null session is accepted, so the call can be repeated.
void UVavuveRoVedeComponent::DestroySessionLocked()
{
	if (Session)
	{
		Session->StopAndWait();
		Session.Reset();
	}
}

void UVavuveRoVedeComponent::BeginPlay()
{
	Super::BeginPlay();
	// A weak handle takes the object table's lock, which garbage collection holds while it tears this
	// component down under the session lock: the handle is made once here, never under that lock.
	WeakSelf = this;
	if (Submix)
	{
		// Passing the stored value back in performs the registration for a submix that was set
		// before play began.
		SetSubmix(Submix);
	}
	ModelLoadedHandle = FVavuveRoVedeSession::ModelLoadingComplete.AddUObject(this, &UVavuveRoVedeComponent::OnSessionModelLoadedCB);
	if (UVavuveRoVedeSubsystem* Speech = GetSpeechSubsystem())
	{
		// Binding takes the object table's lock, which garbage collection holds while it tears this
		// component down (under the session lock): bind before taking the session lock.
		if (LocaleOverride.IsNone())
		{
			Speech->OnVavuveRoVedeLocaleChanging.AddUniqueDynamic(this, &UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanging);
			Speech->OnVavuveRoVedeLocaleChanged.AddUniqueDynamic(this, &UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanged);
		}
		FScopeLock Lock(&SessionLock);
		if (LocaleOverride.IsNone())
		{
			// Without a locale yet, no session is made here; OnVavuveRoVedeLocaleChanged creates
			// it once the subsystem announces one.
			if (Speech->HasLocaleSet())
			{
				Session = Speech->CreateSpeechRecognitionSession(NAME_None, NAME_None);
				StartSessionLocked();
			}
		}
		else
		{
			const int32 Chosen = Speech->ChooseLocale(LocaleOverride, RecognizerOverride);
			if (Speech->Locales.IsValidIndex(Chosen) && Speech->Locales[Chosen].ModelReady)
			{
				// The callee takes SessionLock again while it is held here, which works because
				// FCriticalSection can be re-entered by the same thread.
				OnOverrideLocaleReady(Speech->Locales[Chosen].Locale, Speech->Locales[Chosen].Recognizer, true);
			}
		}
	}
	DeviceCreatedHandle = FAudioDeviceManagerDelegates::OnAudioDeviceCreated.AddUObject(this, &UVavuveRoVedeComponent::OnNewDeviceCreated);
	DeviceDestroyedHandle = FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed.AddUObject(this, &UVavuveRoVedeComponent::OnDeviceDestroyed);
}

// Replaces any current session with one for the override names. The first two parameters are
// ignored; LocaleOverride and RecognizerOverride decide what is created.
void UVavuveRoVedeComponent::OnOverrideLocaleReady(FName /*locale*/, FName /*recognizer*/, bool success)
{
	UVavuveRoVedeSubsystem* Speech = GetSpeechSubsystem();
	if (!success || !Speech)
	{
		return;
	}
	FScopeLock Lock(&SessionLock);
	DestroySessionLocked();
	Session = Speech->CreateSpeechRecognitionSession(LocaleOverride, RecognizerOverride);
	StartSessionLocked();
}

// First half of a locale change. If the recogniser stays the same, the session is kept and emptied
// of its model; otherwise it is destroyed, and the null Session tells OnVavuveRoVedeLocaleChanged
// to create a new one.
void UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanging(FName /*locale*/, FName recognizer, FString /*modelPath*/)
{
	FScopeLock Lock(&SessionLock);
	if (!Session)
	{
		return;
	}
	if (recognizer == Session->GetRecognizerName())
	{
		// The session lets go of its recogniser and model and idles until the new model is set.
		Session->SetModel(NAME_None, FString());
	}
	else
	{
		DestroySessionLocked();
	}
}

void UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanged(FName locale, FName /*recognizer*/, FString modelPath)
{
	FScopeLock Lock(&SessionLock);
	if (Session)
	{
		// The session kept by the changing notice receives its new model here.
		Session->SetModel(locale, modelPath);
	}
	else if (UVavuveRoVedeSubsystem* Speech = GetSpeechSubsystem())
	{
		Session = Speech->CreateSpeechRecognitionSession(NAME_None, NAME_None);
		StartSessionLocked();
	}
	// A kept session did not pass through StartSessionLocked, so listening is switched on here for
	// it as well.
	if (Session && IsActive())
	{
		Session->SetListening(true);
	}
}

// Common entry for both audio sources. Blocks with a null pointer or a count, channel number or
// rate of zero or less are dropped before the lock is taken. NumSamples counts single samples over
// all channels, not frames.
void UVavuveRoVedeComponent::QueueAudio(const float* Samples, int32 NumSamples, int32 NumChannels, int32 SampleRate)
{
	if (!Samples || NumSamples <= 0 || NumChannels <= 0 || SampleRate <= 0)
	{
		return;
	}
	FScopeLock Lock(&SessionLock);
	// Audio is taken while listening; results that wait for the next tick do not hold it back, so the
	// recogniser hears the utterance whole.
	if (!Session || !Session->IsListening())
	{
		return;
	}
	FSessionAudioBuffer Chunk;
	// The samples are copied, so the caller's buffer need not outlive this call.
	Chunk.Samples.Append(Samples, NumSamples);
	Chunk.SampleRate = static_cast<uint32>(SampleRate);
	Chunk.NumChannels = NumChannels;
	Chunk.bInterleaved = true;
	Session->EnqueueAudio(MoveTemp(Chunk));
}

void UVavuveRoVedeComponent::OnGeneratorAudio(const float* Samples, int32 NumSamples)
{
	if (UAudioGenerator* Generator = RegisteredGenerator.Get())
	{
		// The format is read from the generator for each block, so a change of rate or channel
		// count is passed on with the audio it belongs to.
		QueueAudio(Samples, NumSamples, Generator->GetNumChannels(), Generator->GetSampleRate());
	}
}

void UVavuveRoVedeComponent::OnSubmixAudio(const USoundSubmix* /*OwningSubmix*/, float* AudioData, int32 NumSamples, int32 NumChannels, int32 SampleRate,
	double /*AudioClock*/)
{
	QueueAudio(AudioData, NumSamples, NumChannels, SampleRate);
}

void UVavuveRoVedeComponent::SetAudioGenerator(UAudioGenerator* Generator)
{
	if (UAudioGenerator* Previous = RegisteredGenerator.Get())
	{
		// The old callback is removed before the handle is overwritten, because the handle is what
		// identifies it to the previous generator.
		Previous->RemoveGeneratorDelegate(GeneratorHandle);
	}
	GeneratorHandle = FAudioGeneratorHandle();
	RegisteredGenerator = Generator;
	AudioGenerator = Generator;
	if (Generator)
	{
		GeneratorHandle = Generator->AddGeneratorDelegate([this](const float* Samples, int32 NumSamples) { OnGeneratorAudio(Samples, NumSamples); });
	}
}

// Old listeners are dropped before the new submix is stored, and the new submix is stored before
// registering, because AddSubmixListener reads it from the member. Null just ends the
// registration.
void UVavuveRoVedeComponent::SetSubmix(USoundSubmix* InSubmix)
{
	if (bRegisteredToAudioDevices)
	{
		UnregisterFromAllAudioDevices();
		bRegisteredToAudioDevices = false;
	}
	Submix = InSubmix;
	if (InSubmix)
	{
		RegisterToRelevantAudioDevices();
		bRegisteredToAudioDevices = true;
	}
}

void UVavuveRoVedeComponent::RegisterToRelevantAudioDevices()
{
	const UWorld* World = GetWorld();
	FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
	if (!World || !Manager)
	{
		return;
	}
	// Only the device that plays this component's world is wanted; other devices carry other
	// worlds' sound.
	const uint32 WorldDevice = World->GetAudioDevice().GetDeviceID();
	TArray<uint32> Ids;
	Manager->IterateOverAllDevices([&](Audio::FDeviceId Id, FAudioDevice*) {
		if (Id == WorldDevice)
		{
			Ids.Add(Id);
		}
	});
	for (const uint32 Id : Ids)
	{
		AddSubmixListener(Id);
	}
}

void UVavuveRoVedeComponent::UnregisterFromAllAudioDevices()
{
	if (FAudioDeviceManager* Manager = FAudioDeviceManager::Get())
	{
		TArray<uint32> Ids;
		Manager->IterateOverAllDevices([&](Audio::FDeviceId Id, FAudioDevice*) { Ids.Add(Id); });
		for (const uint32 Id : Ids)
		{
			SubmixListeners.Remove(Id);
		}
	}
	// Clears entries whose device the manager no longer lists, and all of them when there is no
	// manager.
	SubmixListeners.Empty();
}

void UVavuveRoVedeComponent::AddSubmixListener(uint32 DeviceId)
{
	TUniquePtr<FSTUSubmixListener> Listener = MakeUnique<FSTUSubmixListener>(
		[this](const USoundSubmix* Owning, float* Data, int32 NumSamples, int32 NumChannels, int32 SampleRate, double Clock) {
			OnSubmixAudio(Owning, Data, NumSamples, NumChannels, SampleRate, Clock);
		},
		DeviceId, Submix.Get());
	// The raw pointer is taken before ownership moves into the map. The listener itself stays at
	// the same heap address, so the pointer remains good for registering.
	FSTUSubmixListener* Made = Listener.Get();
	// Adding under an id already present replaces the old listener, whose destructor unregisters
	// it.
	SubmixListeners.Add(DeviceId, MoveTemp(Listener));
	Made->RegisterToSubmix();
}

void UVavuveRoVedeComponent::OnNewDeviceCreated(uint32 DeviceId)
{
	const UWorld* World = GetWorld();
	// A new device matters only if it is the one this world now plays on; listeners on earlier
	// devices are then dropped first.
	if (Submix && World && World->GetAudioDevice().GetDeviceID() == DeviceId)
	{
		UnregisterFromAllAudioDevices();
		AddSubmixListener(DeviceId);
	}
}

void UVavuveRoVedeComponent::OnDeviceDestroyed(uint32 DeviceId)
{
	SubmixListeners.Remove(DeviceId);
}

void UVavuveRoVedeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	const UWorld* World = GetWorld();
	FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
	if (Submix && World && Manager)
	{
		// The listener follows a changed output device of the world.
		const uint32 WorldDevice = World->GetAudioDevice().GetDeviceID();
		bool bMissing = false;
		Manager->IterateOverAllDevices([&](Audio::FDeviceId Id, FAudioDevice*) {
			if (Id == WorldDevice && !SubmixListeners.Contains(Id))
			{
				bMissing = true;
			}
		});
		// The listeners are swapped after the iteration, which merely records that the world's
		// device has none.
		if (bMissing)
		{
			UnregisterFromAllAudioDevices();
			AddSubmixListener(WorldDevice);
		}
	}
	FlushRecognizerResults();
}

bool UVavuveRoVedeComponent::HasRecognitionSession() const
{
	return Session.IsValid();
}

void UVavuveRoVedeComponent::FlushRecognizerResults()
{
	if (!Session)
	{
		return;
	}
	TArray<FSTLSpeechResult> Results;
	// Results are moved into a local array first, so handlers run on that array and not on the
	// session's own queue.
	Session->FetchResults(Results);
	for (const FSTLSpeechResult& Result : Results)
	{
		// Results of any other type, such as None, are dropped without a broadcast.
		if (Result.Type == ESTLResultType::Final)
		{
			OnFinalResult.Broadcast(Result);
		}
		else if (Result.Type == ESTLResultType::Partial)
		{
			OnPartialResult.Broadcast(Result);
		}
	}
}

void UVavuveRoVedeComponent::Activate(bool bReset)
{
	Super::Activate(bReset);
	if (Session)
	{
		// A reset discards results left from the earlier activation before listening resumes;
		// without it they would go out on the next tick.
		if (bReset)
		{
			Session->DiscardResults();
			Session->MarkModelChanged();
		}
		Session->SetListening(true);
	}
	SetComponentTickEnabled(true);
}

void UVavuveRoVedeComponent::Deactivate()
{
	Super::Deactivate();
	if (Session)
	{
		Session->SetListening(false);
		// The session's last result goes out as final without a look at its Type, so handlers can
		// receive one that was not marked Final.
		OnFinalResult.Broadcast(Session->GetLastResult());
	}
	SetComponentTickEnabled(false);
}

void UVavuveRoVedeComponent::OnSessionModelLoadedCB(FName ModelName)
{
	// ModelLoadingComplete is shared by all sessions, so a component with an override passes on
	// only the notice that names its own locale.
	if (!LocaleOverride.IsNone() && LocaleOverride != ModelName)
	{
		return;
	}
	OnSessionModelLoaded.Broadcast(ModelName);
}

void UVavuveRoVedeComponent::OnBeginListen()
{
	// The notice comes from the session thread; its listeners run on the game thread.
	AsyncTask(ENamedThreads::GameThread, [WeakThis = WeakSelf]() {
		// The weak handle is resolved on the game thread when the task runs, as the component may
		// be gone by then.
		if (UVavuveRoVedeComponent* Self = WeakThis.Get())
		{
			Self->OnListenBegin.Broadcast();
		}
	});
}

// Runs from both EndPlay and BeginDestroy, so each step must tolerate being repeated: handles are
// reset, flags cleared and a null session accepted.
void UVavuveRoVedeComponent::Teardown()
{
	FVavuveRoVedeSession::ModelLoadingComplete.Remove(ModelLoadedHandle);
	ModelLoadedHandle.Reset();
	if (UVavuveRoVedeSubsystem* Speech = GetSpeechSubsystem())
	{
		Speech->OnVavuveRoVedeLocaleChanging.RemoveDynamic(this, &UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanging);
		Speech->OnVavuveRoVedeLocaleChanged.RemoveDynamic(this, &UVavuveRoVedeComponent::OnVavuveRoVedeLocaleChanged);
	}
	FAudioDeviceManagerDelegates::OnAudioDeviceCreated.Remove(DeviceCreatedHandle);
	FAudioDeviceManagerDelegates::OnAudioDeviceDestroyed.Remove(DeviceDestroyedHandle);
	DeviceCreatedHandle.Reset();
	DeviceDestroyedHandle.Reset();
	if (bRegisteredToAudioDevices)
	{
		UnregisterFromAllAudioDevices();
		bRegisteredToAudioDevices = false;
	}
	if (UAudioGenerator* Generator = RegisteredGenerator.Get())
	{
		Generator->RemoveGeneratorDelegate(GeneratorHandle);
	}
	RegisteredGenerator.Reset();
	GeneratorHandle = FAudioGeneratorHandle();
	// The lock is taken after the delegates are unbound, keeping the order BeginPlay uses: object
	// table first, session lock second.
	FScopeLock Lock(&SessionLock);
	DestroySessionLocked();
}

void UVavuveRoVedeComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	Teardown();
}

// Covers a component destroyed without EndPlay; after an EndPlay the second Teardown finds nothing
// left to release.
void UVavuveRoVedeComponent::BeginDestroy()
{
	Super::BeginDestroy();
	Teardown();
}
