// UEngine: the process-wide engine object (GEngine). It keeps the world contexts, travels between
// maps, ticks the worlds, runs console commands and reports travel and network failures.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Templates/SubclassOf.h"
#include "Engine/EngineBaseTypes.h"
#include "AudioDeviceHandle.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "Engine.generated.h"

class APlayerController;
class FOutputDevice;
class UGameInstance;
class UGameViewportClient;
class ULocalPlayer;
class UNetDriver;
class UPendingNetGame;
class UWorld;

// Where an engine call gets the world of a context object.
enum class EGetWorldErrorMode
{
	ReturnNull,
	LogAndReturnNull,
	Assert,
};

namespace EBrowseReturnVal
{
	enum Type
	{
		Success,
		Failure,
		Pending,
	};
}

// One world the engine runs, with the travel state that belongs to it.
struct ENGINE_API FWorldContext
{
	EWorldType::Type WorldType = EWorldType::None;
	FName ContextHandle;
	// The URL of the current map and of the last remote server.
	FURL LastURL;
	FURL LastRemoteURL;
	// Travel requested for the next frame (empty: none).
	FString TravelURL;
	uint8 TravelType = TRAVEL_Absolute;
	// The server this client is joined to ordered that travel (see UEngine::SetServerOrderedTravel),
	// and when a server last sent this machine on to another server (engine clock; negative: never),
	// the moves of the burst that move belongs to and where it went.
	bool bTravelOrderedByServer = false;
	double LastServerMoveAt = -1.0;
	int32 ServerMovesInBurst = 0;
	FURL LastServerMoveTo;
	UPendingNetGame* PendingNetGame = nullptr;
	UGameInstance* OwningGameInstance = nullptr;
	UGameViewportClient* GameViewport = nullptr;
	int32 PIEInstance = -1;
	// Worlds this context loads are dedicated servers that listen on their URL's port.
	bool RunAsDedicated = false;
	// The last travel failure's message.
	FString LastTravelError;

	UWorld* World() const { return ThisCurrentWorld; }
	void SetCurrentWorld(UWorld* World);

private:
	UWorld* ThisCurrentWorld = nullptr;
};

// A message shown on screen (here: kept in a list and logged).
struct ENGINE_API FScreenMessageString
{
	uint64 Key = 0;
	FString ScreenMessage;
	FColor DisplayColor = FColor::White;
	float TimeToDisplay = 0.f;
	float CurrentTimeDisplayed = 0.f;
	FVector2D TextScale = FVector2D(1.0, 1.0);
};

UCLASS(Abstract, Config = Engine, Transient)
class ENGINE_API UEngine : public UObject
{
	GENERATED_BODY()

public:
	UEngine();
	~UEngine() override;

	// Start-up and the frame ----------------------------------------------------------------------

	virtual void Init(class IEngineLoop* InEngineLoop);
	virtual void Start();
	// Before exit: shuts the game instance down and destroys the worlds.
	virtual void PreExit();
	virtual void Tick(float DeltaSeconds, bool bIdleMode);
	bool IsInitialized() const { return bIsInitialized; }

	// Runs a console command: "quit"/"exit", "open <map>", "travel <url>", console variables and
	// commands. True when something handled it.
	virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar);
	// Commands run at the start of the next frame (the -ExecCmds of the command line).
	TArray<FString> DeferredCommands;
	void TickDeferredCommands();

	// Worlds ------------------------------------------------------------------------------------

	FWorldContext& CreateNewWorldContext(EWorldType::Type WorldType);
	void DestroyWorldContext(UWorld* InWorld);
	// Deletes the context itself (whatever world it holds).
	void RemoveWorldContext(FWorldContext* Context);
	FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld);
	FWorldContext& GetWorldContextFromWorldChecked(const UWorld* InWorld);
	FWorldContext* GetWorldContextFromHandle(const FName WorldContextHandle);
	FWorldContext* GetWorldContextFromPendingNetGame(const UPendingNetGame* InPendingNetGame);
	const TArray<FWorldContext*>& GetWorldContexts() const { return WorldList; }
	UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;
	UWorld* GetWorldFromContextObjectChecked(const UObject* Object) const { return GetWorldFromContextObject(Object, EGetWorldErrorMode::Assert); }
	// The first game world of the world contexts.
	UWorld* GetCurrentPlayWorld(UWorld* WorldContext = nullptr) const;
	ENetMode GetNetMode(const UWorld* World) const;

	// Audio: the devices of the Audio module's device manager (none without that module).
	FAudioDeviceHandle GetMainAudioDevice() const;
	FAudioDevice* GetMainAudioDeviceRaw() const;
	FAudioDeviceManager* GetAudioDeviceManager() const;

	// Travel ------------------------------------------------------------------------------------

	// Opens the URL's map in the context (locally; a host address goes to the net layer).
	virtual EBrowseReturnVal::Type Browse(FWorldContext& WorldContext, FURL URL, FString& Error);
	// Tears the context's world down and builds the map's new world; false with Error on failure.
	virtual bool LoadMap(FWorldContext& WorldContext, FURL URL, UPendingNetGame* Pending, FString& Error);
	// Runs a travel requested with SetClientTravel (the frame after it was asked for).
	virtual void TickWorldTravel(FWorldContext& WorldContext, float DeltaSeconds);
	// Asks the world's context to travel to NextURL at the start of the next frame.
	void SetClientTravel(UWorld* InWorld, const TCHAR* NextURL, ETravelType InTravelType);
	// As SetClientTravel, for a travel the server this client is joined to orders. Nothing a server
	// sends chooses this side's options: the travel keeps its map and, of the order's own options,
	// only those a server may set ("closed", "failed", "SpectatorOnly"); one back to the same server
	// keeps this side's login of its last address too, less what sets this machine up (listen,
	// bindaddr, game, and what the game instance names as its own). Every travel to another server
	// is logged; it is told to the game instance once for moves that follow each other within
	// ServerMoveBurstSeconds ([/Script/Engine.Engine]), and such a burst's count when it ends.
	void SetServerOrderedTravel(UWorld* InWorld, const TCHAR* NextURL, ETravelType InTravelType);
	// The map that "?closed" and failures fall back to: GameDefaultMap of the maps settings.
	FString GetDefaultMapPath() const;

	DECLARE_EVENT_ThreeParams(UEngine, FOnTravelFailure, UWorld*, ETravelFailure::Type, const FString&);
	DECLARE_EVENT_FourParams(UEngine, FOnNetworkFailure, UWorld*, UNetDriver*, ENetworkFailure::Type, const FString&);
	FOnTravelFailure& OnTravelFailure() { return TravelFailureEvent; }
	FOnNetworkFailure& OnNetworkFailure() { return NetworkFailureEvent; }
	void BroadcastTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString = FString());
	void BroadcastNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType, const FString& ErrorString = FString());
	// What the engine does after a failure was broadcast: return to the default map.
	virtual void HandleTravelFailure(UWorld* InWorld, ETravelFailure::Type FailureType, const FString& ErrorString);
	virtual void HandleNetworkFailure(UWorld* World, UNetDriver* NetDriver, ENetworkFailure::Type FailureType, const FString& ErrorString);

	// On-screen messages ----------------------------------------------------------------------------

	// Key -1 adds a message; any other key replaces the message with that key.
	void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	void AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage, bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	bool OnScreenDebugMessageExists(uint64 Key) const;
	void RemoveOnScreenDebugMessage(uint64 Key);
	void ClearOnScreenDebugMessages();
	// Messages in display order: keyed messages, then the added ones (newest first when so asked).
	TArray<FScreenMessageString> GetOnScreenDebugMessages() const;
	bool bEnableOnScreenDebugMessages = true;

	// Subsystems ----------------------------------------------------------------------------------

	template <typename TSubsystemClass>
	TSubsystemClass* GetEngineSubsystem() const
	{
		return EngineSubsystemCollection.GetSubsystem<TSubsystemClass>(TSubsystemClass::StaticClass());
	}
	UEngineSubsystem* GetEngineSubsystemBase(TSubclassOf<UEngineSubsystem> SubsystemClass) const
	{
		return EngineSubsystemCollection.GetSubsystem<UEngineSubsystem>(SubsystemClass);
	}

	// Frame rate ----------------------------------------------------------------------------------

	// A fixed frame rate from -FixedFPS or the settings; 0: none.
	UPROPERTY(Config)
	float FixedFrameRate = 0.f;

	UPROPERTY(Config)
	bool bUseFixedFrameRate = false;

	// While t.MaxFPS sets no cap (0, or a value that is not a frame rate), the loop still runs no more
	// than this many frames a second, so that it never spins a core (0: as fast as it can).
	UPROPERTY(Config)
	float UncappedFrameRateLimit = 120.f;

	virtual float GetMaxTickRate(float DeltaTime, bool bAllowFrameRateSmoothing = true) const;

	// The viewport of the game (the gameplay module creates it for local players).
	UGameViewportClient* GameViewport = nullptr;

	// The class of the game instance, from the maps settings (GameInstanceClass).
	FString GameInstanceClassName;

	ULocalPlayer* GetFirstGamePlayer(UWorld* InWorld);
	APlayerController* GetFirstLocalPlayerController(const UWorld* InWorld);

protected:
	TArray<FWorldContext*> WorldList;
	FSubsystemCollection<UEngineSubsystem> EngineSubsystemCollection;
	bool bIsInitialized = false;
	int32 NextWorldContextHandle = 0;

private:
	FOnTravelFailure TravelFailureEvent;
	FOnNetworkFailure NetworkFailureEvent;
	TMap<uint64, FScreenMessageString> ScreenMessages;
	TArray<FScreenMessageString> PriorityScreenMessages;
	TArray<uint64> ScreenMessageOrder;
	bool bPriorityNewerOnTop = true;
};

// The engine of this process; null before start-up and after exit.
extern ENGINE_API UEngine* GEngine;
