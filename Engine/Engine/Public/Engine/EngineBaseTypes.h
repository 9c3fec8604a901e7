// Base types of the game framework: tick groups and tick functions, net modes and roles, world
// types, travel and failure kinds, and FURL, the parsed form of a travel address.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "EngineBaseTypes.generated.h"

class AActor;
class UActorComponent;
class ULevel;
class UWorld;
struct FTickFunction;

// The phases of a frame, in the order they run.
UENUM(BlueprintType)
enum ETickingGroup : int
{
	TG_PrePhysics,
	TG_StartPhysics,
	TG_DuringPhysics,
	TG_EndPhysics,
	TG_PostPhysics,
	TG_PostUpdateWork,
	TG_LastDemotable,
	TG_NewlySpawned,
	TG_MAX,
};

// What a world tick does this frame.
enum ELevelTick
{
	LEVELTICK_TimeOnly = 0,
	LEVELTICK_ViewportsOnly = 1,
	LEVELTICK_All = 2,
	LEVELTICK_PauseTick = 3,
};

// Input events as key bindings receive them.
UENUM(BlueprintType)
enum EInputEvent : int
{
	IE_Pressed = 0,
	IE_Released = 1,
	IE_Repeat = 2,
	IE_DoubleClick = 3,
	IE_Axis = 4,
	IE_MAX = 5,
};

// Whether this process is a server, a client or both.
enum ENetMode
{
	NM_Standalone,
	NM_DedicatedServer,
	NM_ListenServer,
	NM_Client,
	NM_MAX,
};

// The network role of an actor on this machine.
UENUM(BlueprintType)
enum ENetRole : int
{
	ROLE_None,
	ROLE_SimulatedProxy,
	ROLE_AutonomousProxy,
	ROLE_Authority,
	ROLE_MAX,
};

// Whether an actor is kept out of the network until woken.
UENUM(BlueprintType)
enum ENetDormancy : int
{
	DORM_Never,
	DORM_Awake,
	DORM_DormantAll,
	DORM_DormantPartial,
	DORM_Initial,
	DORM_MAX,
};

namespace EWorldType
{
	enum Type
	{
		None,
		Game,
		Editor,
		PIE,
		EditorPreview,
		GamePreview,
		GameRPC,
		Inactive,
	};
}

// How a travel address combines with the current one.
enum ETravelType
{
	TRAVEL_Absolute,
	TRAVEL_Partial,
	TRAVEL_Relative,
	TRAVEL_MAX,
};

namespace ETravelFailure
{
	enum Type
	{
		NoLevel,
		LoadMapFailure,
		InvalidURL,
		PackageMissing,
		PackageVersion,
		NoDownload,
		TravelFailure,
		CheatCommands,
		PendingNetGameCreateFailure,
		CloudSaveFailure,
		ServerTravelFailure,
		ClientTravelFailure,
	};
	ENGINE_API const TCHAR* ToString(ETravelFailure::Type FailureType);
}

namespace ENetworkFailure
{
	enum Type
	{
		NetDriverAlreadyExists,
		NetDriverCreateFailure,
		NetDriverListenFailure,
		ConnectionLost,
		ConnectionTimeout,
		FailureReceived,
		OutdatedClient,
		OutdatedServer,
		PendingConnectionFailure,
		NetGuidMismatch,
		NetChecksumMismatch,
	};
	ENGINE_API const TCHAR* ToString(ENetworkFailure::Type FailureType);
}

// A tick function: something the world calls once per frame in its tick group, after every
// function it depends on (its prerequisites) has run this frame.
struct ENGINE_API FTickFunction
{
	FTickFunction();
	virtual ~FTickFunction();
	FTickFunction(const FTickFunction&) = delete;
	FTickFunction& operator=(const FTickFunction&) = delete;

	// The group this function runs in; EndTickGroup is kept for compatibility (the same group here).
	TEnumAsByte<ETickingGroup> TickGroup;
	TEnumAsByte<ETickingGroup> EndTickGroup;
	uint8 bTickEvenWhenPaused : 1;
	uint8 bCanEverTick : 1;
	uint8 bStartWithTickEnabled : 1;
	uint8 bAllowTickOnDedicatedServer : 1;
	uint8 bHighPriority : 1;
	uint8 bRunOnAnyThread : 1;
	// Seconds between calls; 0 runs every frame.
	float TickInterval = 0.0f;

	// Registration with a level's world; only registered, enabled functions run.
	void RegisterTickFunction(ULevel* Level);
	void UnRegisterTickFunction();
	bool IsTickFunctionRegistered() const { return RegisteredWorld != nullptr; }

	void SetTickFunctionEnable(bool bInEnabled);
	bool IsTickFunctionEnabled() const { return bEnabled; }
	void SetTickGroup(ETickingGroup NewTickGroup) { TickGroup = NewTickGroup; EndTickGroup = NewTickGroup; }
	float GetLastTickGameTimeSeconds() const { return LastTickGameTimeSeconds; }

	// This function runs after TargetFunction within a frame. TargetObject only names the owner.
	void AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	void RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	const TArray<FTickFunction*>& GetPrerequisites() const { return Prerequisites; }

	// The work; DeltaTime is the world's scaled frame time (or the time since the last call for
	// functions with an interval).
	virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
	virtual FString DiagnosticMessage() { return TEXT("FTickFunction"); }

private:
	friend class FTickTaskManager;

	bool bEnabled = true;
	UWorld* RegisteredWorld = nullptr;
	TArray<FTickFunction*> Prerequisites;
	// Functions that list this one as a prerequisite, so that they can drop it when it goes away.
	TArray<FTickFunction*> Dependents;
	// Frame bookkeeping of the tick manager.
	uint64 LastVisitedFrame = 0;
	uint8 VisitState = 0;
	double LastTickGameTimeSeconds = -1.0;
	float TimeUntilNextTick = 0.0f;
	float AccumulatedDelta = 0.0f;
};

// The tick of an actor: calls AActor::TickActor.
struct ENGINE_API FActorTickFunction : public FTickFunction
{
	AActor* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() override;
};

// The tick of a component: calls UActorComponent::TickComponent.
struct ENGINE_API FActorComponentTickFunction : public FTickFunction
{
	UActorComponent* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() override;
};

// A travel address: "protocol://host:port/Map?Option=Value?Flag#Portal", or just "/Game/Maps/Map?x=1".
struct ENGINE_API FURL
{
	FString Protocol;
	FString Host;
	int32 Port = 0;
	int32 Valid = 1;
	FString Map;
	FString RedirectURL;
	TArray<FString> Op;
	FString Portal;

	static int32 UrlConfigPort;

	// An empty address with the default protocol, port and map.
	FURL(const TCHAR* Filename = nullptr);
	// Parses TextURL; Base supplies what a relative or partial address leaves out.
	FURL(FURL* Base, const TCHAR* TextURL, ETravelType Type);

	bool IsInternal() const;
	bool IsLocalInternal() const;
	// The address as text; "?Options" are included, the host only when FullyQualified or remote.
	FString ToString(bool FullyQualified = false) const;
	FString GetHostPortString() const;

	// Options are "Key=Value" or "Key"; lookup is case-insensitive.
	void AddOption(const TCHAR* Str);
	void RemoveOption(const TCHAR* Key, const TCHAR* Section = nullptr, const FString& Filename = FString());
	bool HasOption(const TCHAR* Test) const;
	// The value of "Match" (given with or without '='), or Default when absent.
	const TCHAR* GetOption(const TCHAR* Match, const TCHAR* Default) const;

	bool operator==(const FURL& Other) const;
};

// Server and client numbers of the network protocol; peers only connect when theirs agree.
struct ENGINE_API FNetworkVersion
{
	DECLARE_DELEGATE_RetVal(uint32, FGetLocalNetworkVersionOverride);
	DECLARE_DELEGATE_RetVal_TwoParams(bool, FIsNetworkCompatibleOverride, uint32, uint32);

	// When bound, GetLocalNetworkVersion returns what it returns.
	static FGetLocalNetworkVersionOverride GetLocalNetworkVersionOverride;
	static FIsNetworkCompatibleOverride IsNetworkCompatibleOverride;

	static uint32 GetLocalNetworkVersion(bool AllowOverrideDelegate = true);
	static bool IsNetworkCompatible(uint32 LocalNetworkVersion, uint32 RemoteNetworkVersion);
	static uint32 GetEngineNetworkProtocolVersion() { return 1; }
	static uint32 GetGameNetworkProtocolVersion() { return 1; }
};
