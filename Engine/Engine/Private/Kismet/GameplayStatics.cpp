// Gameplay helpers.
#include "Kismet/GameplayStatics.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "AudioDeviceHandle.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Framework/EngineLog.h"
#include "Framework/GameFrameworkBridge.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/WorldSettings.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// The common way from a context object to its world; callers must handle null. Without an
	// engine the object is asked directly.
	UWorld* WorldOf(const UObject* WorldContextObject)
	{
		return GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull)
					   : (WorldContextObject ? WorldContextObject->GetWorld() : nullptr);
	}
}

// Builds a travel address from the level name and options and hands it to the engine for the
// world's context. Absolute travel starts afresh, while relative travel builds on the last URL.
void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute, FString Options)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || GEngine == nullptr)
	{
		return;
	}
	FWorldContext* Context = GEngine->GetWorldContextFromWorld(World);
	if (Context == nullptr)
	{
		UE_LOG(LogLoad, Warning, TEXT("OpenLevel: the world has no context"));
		return;
	}
	const ETravelType TravelType = bAbsolute ? TRAVEL_Absolute : TRAVEL_Relative;
	FString Cmd = LevelName.ToString();
	if (Options.Len() > 0)
	{
		// The separator is added here, so Options is given without a leading '?': level "Arena"
		// with options "listen" becomes "Arena?listen".
		Cmd += TEXT("?");
		Cmd += Options;
	}
	// Parsed only to decide whether to log; the travel request below is made either way.
	FURL TestURL(&Context->LastURL, *Cmd, TravelType);
	if (TestURL.IsLocalInternal() && !TestURL.Map.IsEmpty())
	{
		UE_LOG(LogLoad, Log, TEXT("OpenLevel: %s"), *Cmd);
	}
	GEngine->SetClientTravel(World, *Cmd, TravelType);
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
	(void)bRemovePrefixString;
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetMapName() : FString();
}

namespace
{
	// Calls Visit(Start, Len) for each option of "?A?B=1?C" in one pass over the text and stops when
	// it returns true; text that does not start with '?' holds no options.
	template <typename FVisit>
	bool ForEachOption(const FString& Options, FVisit&& Visit)
	{
		// For "?A?B=1?C" the visits are (1, 1), (3, 3) and (7, 1). The positions leave out the
		// '?', and two in a row, or one at the end, give an option of length 0.
		const int32 Len = Options.Len();
		if (Len == 0 || Options[0] != TEXT('?'))
		{
			return false;
		}
		int32 Start = 1;
		for (;;)
		{
			int32 End = Start;
			while (End < Len && Options[End] != TEXT('?'))
			{
				++End;
			}
			if (Visit(Start, End - Start))
			{
				return true;
			}
			if (End >= Len)
			{
				return false;
			}
			Start = End + 1;
		}
	}

	// The option at Start whose key (the text before its first '=') is Key, ignoring case; the
	// value's start and length when it matches.
	bool OptionKeyIs(const FString& Options, int32 Start, int32 Len, const FString& Key, int32& ValueStart, int32& ValueLen)
	{
		int32 KeyLen = 0;
		while (KeyLen < Len && Options[Start + KeyLen] != TEXT('='))
		{
			++KeyLen;
		}
		// Lengths are compared first, so the key "Name" does not match the option "NameTag=1".
		if (KeyLen != Key.Len() || FCString::Strnicmp(*Options + Start, *Key, KeyLen) != 0)
		{
			return false;
		}
		// In "?Name=Bob" the option starts at 1 with length 8, so the value starts at 6 with
		// length 3. An option without '=' still matches and gets an empty value.
		ValueStart = KeyLen < Len ? Start + KeyLen + 1 : Start + Len;
		ValueLen = Start + Len - ValueStart;
		return true;
	}
}

// Takes the first option off the front of Options, so calling it in a loop until it returns false
// walks them all. "?A=1?B" gives "A=1" and leaves "?B".
bool UGameplayStatics::GrabOption(FString& Options, FString& Result)
{
	if (Options.Len() == 0 || Options[0] != TEXT('?'))
	{
		return false;
	}
	int32 Next = INDEX_NONE;
	// The visitor stops at the first option; Next is then the index just past it, either the
	// following '?' or the end of the text.
	ForEachOption(Options, [&Next](int32 Start, int32 Len) {
		Next = Start + Len;
		return true;
	});
	Result = Options.Mid(1, Next - 1);
	Options.RemoveAt(0, Next);
	return true;
}

// Splits at the first '=', so "B=1=2" gives the key "B" and the value "1=2". Without one the whole
// text becomes the key, the value is emptied and the result is false.
bool UGameplayStatics::GetKeyValue(const FString& Pair, FString& Key, FString& Value)
{
	int32 Eq = INDEX_NONE;
	if (Pair.FindChar(TEXT('='), Eq))
	{
		Key = Pair.Left(Eq);
		Value = Pair.Mid(Eq + 1);
		return true;
	}
	Key = Pair;
	Value.Reset();
	return false;
}

// The first option with a matching key wins. A missing key and a key without a value both give an
// empty string; HasOption tells them apart.
FString UGameplayStatics::ParseOption(FString Options, const FString& Key)
{
	FString Value;
	ForEachOption(Options, [&](int32 Start, int32 Len) {
		int32 ValueStart = 0;
		int32 ValueLen = 0;
		if (!OptionKeyIs(Options, Start, Len, Key, ValueStart, ValueLen))
		{
			return false;
		}
		Value = Options.Mid(ValueStart, ValueLen);
		return true;
	});
	return Value;
}

bool UGameplayStatics::HasOption(FString Options, const FString& InKey)
{
	return ForEachOption(Options, [&](int32 Start, int32 Len) {
		int32 ValueStart = 0;
		int32 ValueLen = 0;
		return OptionKeyIs(Options, Start, Len, InKey, ValueStart, ValueLen);
	});
}

// The default stands in for a missing or empty value only. Text that is no number goes through
// Atoi, so "?Port=abc" gives 0 and not DefaultValue.
int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue)
{
	const FString Value = ParseOption(Options, Key);
	return Value.IsEmpty() ? DefaultValue : FCString::Atoi(*Value);
}

// FParse::Param looks for the name behind a dash, so pass it without one.
bool UGameplayStatics::HasLaunchOption(const FString& OptionToCheck)
{
	return FParse::Param(FCommandLine::Get(), *OptionToCheck);
}

// OutActors is emptied before the checks, so a failed call leaves no stale actors in it. The
// iterator also yields actors of derived classes.
void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
	OutActors.Reset();
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || ActorClass.Get() == nullptr)
	{
		return;
	}
	for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
	{
		OutActors.Add(*It);
	}
}

// Returns on the first step of the iterator, so it is cheaper than gathering all actors. With
// several matches the choice follows iteration order, which callers should not rely on.
AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || ActorClass.Get() == nullptr)
	{
		return nullptr;
	}
	for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
	{
		return *It;
	}
	return nullptr;
}

void UGameplayStatics::GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors)
{
	GetAllActorsOfClassWithTag(WorldContextObject, AActor::StaticClass(), Tag, OutActors);
}

// An empty tag finds nothing rather than matching untagged actors. OutActors is reset first here
// too.
void UGameplayStatics::GetAllActorsOfClassWithTag(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, FName Tag, TArray<AActor*>& OutActors)
{
	OutActors.Reset();
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || ActorClass.Get() == nullptr || Tag == NAME_None)
	{
		return;
	}
	for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
	{
		if (It->ActorHasTag(Tag))
		{
			OutActors.Add(*It);
		}
	}
}

// First half of a two-step spawn: the caller sets properties on the returned actor and then passes
// it to FinishSpawningActor. The result can be null and must be checked before it is changed.
AActor* UGameplayStatics::BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, const FTransform& SpawnTransform,
	ESpawnActorCollisionHandlingMethod CollisionHandlingOverride, AActor* Owner)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = CollisionHandlingOverride;
	Params.Owner = Owner;
	// This holds back construction, which is what gives the caller time to set properties before
	// it runs.
	Params.bDeferConstruction = true;
	return World->SpawnActor(ActorClass.Get(), &SpawnTransform, Params);
}

// Second half of the deferred spawn. Null is accepted and returned, so the result of a failed
// first half can be passed straight in.
AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
	if (Actor != nullptr)
	{
		Actor->FinishSpawning(SpawnTransform);
	}
	return Actor;
}

// Creates a plain object owned by Outer. Nothing here keeps a reference to it, so the caller must
// hold one that garbage collection can see.
UObject* UGameplayStatics::SpawnObject(TSubclassOf<UObject> ObjectClass, UObject* Outer)
{
	UClass* Class = ObjectClass.Get();
	if (Class == nullptr || Outer == nullptr)
	{
		return nullptr;
	}
	// Actors belong to a world and need its spawn path, so NewObject alone would not set one up
	// properly.
	if (Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnObject: use SpawnActor for the actor class %s"), *Class->GetName());
		return nullptr;
	}
	return NewObject<UObject>(Outer, Class);
}

// This getter and the two after it give null when the context leads to no world, so callers must
// check the result.
UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetAuthGameMode() : nullptr;
}

AGameStateBase* UGameplayStatics::GetGameState(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetGameState() : nullptr;
}

// On failure both outputs are set to zero, so a caller that ignores the result reads no leftover
// values.
bool UGameplayStatics::DeprojectScreenToWorld(const APlayerController* Player, const FVector2D& ScreenPosition, FVector& WorldPosition, FVector& WorldDirection)
{
	if (Player == nullptr || !Player->DeprojectScreenPositionToWorld(float(ScreenPosition.X), float(ScreenPosition.Y), WorldPosition, WorldDirection))
	{
		WorldPosition = WorldDirection = FVector::ZeroVector;
		return false;
	}
	return true;
}

// PlayerIndex counts live controllers only. With a stale entry first and two live ones after it,
// index 0 gives the second entry and index 1 the third; an index past the end gives null.
APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || PlayerIndex < 0)
	{
		return nullptr;
	}
	int32 Index = 0;
	for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
	{
		// A weak pointer whose actor is gone yields null and takes up no index.
		if (AActor* Actor = Entry.Get())
		{
			if (Index == PlayerIndex)
			{
				return reinterpret_cast<APlayerController*>(Actor);
			}
			++Index;
		}
	}
	return nullptr;
}

// Goes through GetPlayerController, so the index follows the same counting of live controllers.
APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
	return UE::Engine::Private::GetControllerPawn(GetPlayerController(WorldContextObject, PlayerIndex));
}

int32 UGameplayStatics::GetNumPlayerControllers(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetNumPlayerControllers() : 0;
}

// The clock getters from here to GetWorldDeltaSeconds read 0 without a world, which looks the same
// as a world that has just started.
double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetUnpausedTimeSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetUnpausedTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetRealTimeSeconds() : 0.0;
}

double UGameplayStatics::GetAudioTimeSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetAudioTimeSeconds() : 0.0;
}

float UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->GetDeltaSeconds() : 0.f;
}

// True means that a world was found and given the request; use IsGamePaused to learn the resulting
// state.
bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr)
	{
		return false;
	}
	World->SetPauseState(bPaused);
	return true;
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	return World ? World->IsPaused() : false;
}

// Without a world or its settings the call has no effect. The value goes through SetTimeDilation,
// so what GetGlobalTimeDilation reads back need not be the number passed in.
void UGameplayStatics::SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation)
{
	UWorld* World = WorldOf(WorldContextObject);
	if (AWorldSettings* Settings = World ? World->GetWorldSettings(false, false) : nullptr)
	{
		Settings->SetTimeDilation(TimeDilation);
	}
}

float UGameplayStatics::GetGlobalTimeDilation(const UObject* WorldContextObject)
{
	UWorld* World = WorldOf(WorldContextObject);
	const AWorldSettings* Settings = World ? World->GetWorldSettings(false, false) : nullptr;
	// 1 is normal speed, so code that multiplies by the result still works without a world.
	return Settings ? Settings->TimeDilation : 1.f;
}

FString UGameplayStatics::GetPlatformName()
{
	return TEXT("Linux");
}

namespace
{
	// Shared by the three 2D sound functions below, which differ in the flags they pass. It
	// returns null, without playing, when there is no sound, engine, world or audio device.
	UAudioComponent* MakeSound2D(const UObject* WorldContextObject, USoundBase* Sound, float Volume, float Pitch, float StartTime, bool bIsUISound, bool bAutoDestroy, bool bPlay)
	{
		// CreateSound2D is a function pointer that stays null until an audio implementation sets
		// it, so it has to be tested before the call.
		if (Sound == nullptr || GEngine == nullptr || FAudioDeviceHooks::CreateSound2D == nullptr)
		{
			return nullptr;
		}
		// Uses ReturnNull where WorldOf uses LogAndReturnNull, so a sound asked for without a
		// world fails quietly.
		UWorld* World = GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull);
		if (World == nullptr || !World->GetAudioDevice().IsValid())
		{
			return nullptr;
		}
		return FAudioDeviceHooks::CreateSound2D(World, Sound, Volume, Pitch, StartTime, bIsUISound, bAutoDestroy, bPlay);
	}
}

void UGameplayStatics::PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier, float StartTime, USoundConcurrency*,
	const AActor*, bool bIsUISound)
{
	// The component is not handed to the caller, so auto destroy is always on to have it cleaned
	// up.
	MakeSound2D(WorldContextObject, Sound, VolumeMultiplier, PitchMultiplier, StartTime, bIsUISound, true, true);
}

// Starts the sound at once and returns its component for later control. It is always treated as a
// UI sound. With bAutoDestroy set the component may go away when the sound ends, so do not hold on
// to the pointer unguarded.
UAudioComponent* UGameplayStatics::SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier, float StartTime,
	USoundConcurrency*, bool, bool bAutoDestroy)
{
	return MakeSound2D(WorldContextObject, Sound, VolumeMultiplier, PitchMultiplier, StartTime, true, bAutoDestroy, true);
}

// Same as SpawnSound2D except that the last flag is false: the component comes back silent and the
// caller starts it.
UAudioComponent* UGameplayStatics::CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier, float StartTime,
	USoundConcurrency*, bool, bool bAutoDestroy)
{
	return MakeSound2D(WorldContextObject, Sound, VolumeMultiplier, PitchMultiplier, StartTime, true, bAutoDestroy, false);
}
