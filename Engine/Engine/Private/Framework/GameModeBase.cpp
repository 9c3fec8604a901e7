/*
 * Admits players, sets them up, gives them pawns, and answers pause and match queries. Login asks
 * GameSession for approval, spawns a controller and hands it to InitNewPlayer, which sets
 * identity, start spot and name. PostLogin then sets the HUD and, if the controller may restart,
 * goes through RestartPlayer to a possessed pawn. Match queries read GameState, while capacity
 * lives in GameSession, so InitGame must have produced a session before Login can succeed. The
 * start spot stored on the controller at login is what later restarts normally reuse.
 */
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameMode.h"

#include "Engine/World.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/WorldSettings.h"
#include "Kismet/GameplayStatics.h"

DEFINE_LOG_CATEGORY_STATIC(LogGameMode, Log, All);

namespace
{
	FString ParseOption(const FString& Options, const FString& Key) { return UGameplayStatics::ParseOption(Options, Key); }
	bool HasOption(const FString& Options, const FString& Key) { return UGameplayStatics::HasOption(Options, Key); }
}

AGameModeBase::AGameModeBase()
{
	GameSessionClass = AGameSession::StaticClass();
	GameStateClass = AGameStateBase::StaticClass();
	PlayerControllerClass = APlayerController::StaticClass();
	PlayerStateClass = APlayerState::StaticClass();
	HUDClass = AHUD::StaticClass();
	DefaultPawnClass = ADefaultPawn::StaticClass();
	SetHidden(true);
	PrimaryActorTick.bCanEverTick = true;
}

void AGameModeBase::PreInitializeComponents()
{
	Super::PreInitializeComponents();
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Must come before the game state is spawned: AGameStateBase::PostInitializeComponents reads
	// the world's game mode to fill its AuthorityGameMode.
	World->SetAuthGameMode(this);
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.Instigator = GetInstigator();
	SpawnInfo.ObjectFlags |= RF_Transient;
	// A cleared GameStateClass falls back to the base class, so spawning always has a class to
	// work with.
	UClass* StateClass = GameStateClass ? GameStateClass.Get() : AGameStateBase::StaticClass();
	GameState = World->SpawnActor<AGameStateBase>(StateClass, SpawnInfo);
	World->SetGameState(GameState);
	if (GameState != nullptr)
	{
		GameState->AuthorityGameMode = this;
	}
	// Runs after the spawn because it copies this mode's class and spectator class into the new
	// game state; with no game state it does nothing.
	InitGameState();
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	(void)MapName;
	(void)ErrorMessage;
	OptionsString = Options;
	// An existing session is kept, so a repeated call only replaces OptionsString and passes the
	// new options on. SpawnGameSession gets the first chance to supply one; the plain spawn below
	// is the fallback when it returns null.
	if (GameSession == nullptr)
	{
		GameSession = SpawnGameSession();
		if (GameSession == nullptr && GetWorld() != nullptr)
		{
			FActorSpawnParameters SpawnInfo;
			SpawnInfo.Instigator = GetInstigator();
			SpawnInfo.ObjectFlags |= RF_Transient;
			UClass* SessionClass = GameSessionClass ? GameSessionClass.Get() : AGameSession::StaticClass();
			GameSession = GetWorld()->SpawnActor<AGameSession>(SessionClass, SpawnInfo);
		}
	}
	if (GameSession != nullptr)
	{
		// Capacity has to be read from the options before logins arrive, because ApproveLogin
		// compares player counts against it.
		GameSession->InitOptions(Options);
	}
}

void AGameModeBase::InitGameState()
{
	if (GameState != nullptr)
	{
		GameState->GameModeClass = GetClass();
		GameState->SpectatorClass = SpectatorClass.Get();
	}
}

void AGameModeBase::StartPlay()
{
	if (GameState != nullptr)
	{
		GameState->HandleBeginPlay();
	}
}

bool AGameModeBase::HasMatchStarted() const
{
	return GameState != nullptr && GameState->HasMatchStarted();
}

bool AGameModeBase::HasMatchEnded() const
{
	return GameState != nullptr && GameState->HasMatchEnded();
}

bool AGameModeBase::IsMatchInProgress() const
{
	// A match that has ended still counts as started in AGameState, so both tests are needed.
	return HasMatchStarted() && !HasMatchEnded();
}

void AGameModeBase::PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	(void)Address;
	(void)UniqueId;
	// An empty message means approval, so a missing session lets this early check pass; Login is
	// stricter and refuses in that case.
	ErrorMessage = GameSession != nullptr ? GameSession->ApproveLogin(Options) : FString();
}

TFunction<void()> AGameModeBase::CheckJoiningAccount(const FString& ClaimedId, const FString& Token, double TimeLimitSeconds,
	TFunction<void(const FUniqueNetIdRepl&)> OnChecked)
{
	(void)ClaimedId;
	(void)Token;
	(void)TimeLimitSeconds;
	// The callback runs before this function returns, with a default-constructed id, so the caller
	// must have its own state ready before calling. The returned function is empty and must be
	// tested before it is invoked.
	OnChecked(FUniqueNetIdRepl());
	return TFunction<void()>();
}

APlayerController* AGameModeBase::Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
	const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	(void)NewPlayer;
	if (GameSession == nullptr)
	{
		ErrorMessage = TEXT("Failed to spawn player controller, GameSession is null");
		return nullptr;
	}
	// Approval is asked for again here, since the counts can change between PreLogin and Login.
	// The newcomer has no controller yet and is not counted: with MaxPlayers 4, a login passes
	// while 3 are present and is refused at 4.
	ErrorMessage = GameSession->ApproveLogin(Options);
	if (!ErrorMessage.IsEmpty())
	{
		return nullptr;
	}
	APlayerController* const NewPlayerController = SpawnPlayerController(InRemoteRole, Options);
	if (NewPlayerController == nullptr)
	{
		ErrorMessage = TEXT("Failed to spawn player controller");
		return nullptr;
	}
	ErrorMessage = InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
	if (!ErrorMessage.IsEmpty())
	{
		// A controller that could not be set up is destroyed, so that a refused login leaves no
		// actor behind to be counted as a player.
		NewPlayerController->Destroy();
		return nullptr;
	}
	return NewPlayerController;
}

APlayerController* AGameModeBase::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
	(void)Options;
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.Instigator = GetInstigator();
	SpawnInfo.ObjectFlags |= RF_Transient;
	// Controllers spawn at the origin, where other actors may stand; collision must not stop a
	// player from joining.
	SpawnInfo.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	UClass* PCClass = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
	APlayerController* NewPC = World->SpawnActor<APlayerController>(PCClass, FVector::ZeroVector, FRotator::ZeroRotator, SpawnInfo);
	// Only a controller driven by a remote client gets the autonomous role; for other roles the
	// spawned value is left as it is.
	if (NewPC != nullptr && InRemoteRole == ROLE_AutonomousProxy)
	{
		NewPC->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
	}
	return NewPC;
}

// Returns an empty string on success. The order matters: the player id is assigned first because
// the default name is built from it, and the spectator choice follows the start spot.
FString AGameModeBase::InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId, const FString& Options, const FString& Portal)
{
	if (NewPlayerController == nullptr)
	{
		return TEXT("no player controller");
	}
	if (NewPlayerController->PlayerState != nullptr)
	{
		// The counter advances with each initialised player that has a state, so ids are not
		// reused when someone leaves.
		NewPlayerController->PlayerState->SetPlayerId(NextPlayerId++);
		NewPlayerController->PlayerState->SetUniqueId(UniqueId);
	}
	if (GameSession != nullptr)
	{
		GameSession->RegisterPlayer(NewPlayerController, UniqueId, HasOption(Options, TEXT("bIsFromInvite")));
	}
	FString ErrorMessage;
	if (!UpdatePlayerStartSpot(NewPlayerController, Portal, ErrorMessage))
	{
		UE_LOG(LogGameMode, Warning, TEXT("InitNewPlayer: %s"), *ErrorMessage);
	}
	// Only the exact value "1" asks for spectating, the same test ApproveLogin uses to pick which
	// limit applies.
	const bool bSpectator = ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
	if (bSpectator || MustSpectate(NewPlayerController))
	{
		NewPlayerController->StartSpectatingOnly();
	}
	// Names are cut to 20 characters. An empty or absent name becomes DefaultPlayerName followed
	// by the player id, so id 7 gives that text with 7 appended.
	FString InName = ParseOption(Options, TEXT("Name")).Left(20);
	if (InName.IsEmpty())
	{
		const int32 Id = NewPlayerController->PlayerState ? NewPlayerController->PlayerState->GetPlayerId() : 0;
		InName = FString::Printf(TEXT("%s%d"), *DefaultPlayerName, Id);
	}
	ChangeName(NewPlayerController, InName, false);
	// A failed start spot is logged, not a refusal.
	return FString();
}

// Expects a controller that Login has returned. The HUD is set before the pawn is spawned.
void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
	GenericPlayerInitialization(NewPlayer);
	HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::GenericPlayerInitialization(AController* C)
{
	if (APlayerController* PC = Cast<APlayerController>(C))
	{
		InitializeHUDForPlayer(PC);
	}
}

void AGameModeBase::InitializeHUDForPlayer(APlayerController* NewPlayer)
{
	if (NewPlayer != nullptr)
	{
		NewPlayer->ClientSetHUD(HUDClass);
	}
}

void AGameModeBase::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
	if (PlayerCanRestart(NewPlayer))
	{
		RestartPlayer(NewPlayer);
	}
}

void AGameModeBase::ChangeName(AController* Controller, const FString& NewName, bool bNameChange)
{
	(void)bNameChange;
	// An empty name is ignored and the old one stays; bNameChange has no effect here.
	if (Controller != nullptr && Controller->PlayerState != nullptr && !NewName.IsEmpty())
	{
		Controller->PlayerState->SetPlayerName(NewName);
	}
}

bool AGameModeBase::MustSpectate(APlayerController* NewPlayerController) const
{
	// Reads the player state, so a controller without one is reported as not spectating. The two
	// counting methods therefore test PlayerState separately.
	return NewPlayerController != nullptr && NewPlayerController->PlayerState != nullptr && NewPlayerController->PlayerState->IsOnlyASpectator();
}

bool AGameModeBase::PlayerCanRestart(APlayerController* Player)
{
	if (Player == nullptr || Player->IsPendingKillPending())
	{
		return false;
	}
	return Player->CanRestartPlayer();
}

int32 AGameModeBase::GetNumPlayers()
{
	int32 Count = 0;
	if (UWorld* World = GetWorld())
	{
		for (const TWeakObjectPtr<AActor>& Weak : World->GetPlayerControllerActors())
		{
			// The list holds weak pointers; a destroyed controller yields null and is skipped.
			// Controllers without a player state count neither here nor in GetNumSpectators.
			APlayerController* PC = Cast<APlayerController>(Weak.Get());
			if (PC && PC->PlayerState && !MustSpectate(PC))
			{
				++Count;
			}
		}
	}
	return Count;
}

int32 AGameModeBase::GetNumSpectators()
{
	int32 Count = 0;
	if (UWorld* World = GetWorld())
	{
		for (const TWeakObjectPtr<AActor>& Weak : World->GetPlayerControllerActors())
		{
			APlayerController* PC = Cast<APlayerController>(Weak.Get());
			if (PC && PC->PlayerState && MustSpectate(PC))
			{
				++Count;
			}
		}
	}
	return Count;
}

void AGameModeBase::Logout(AController* Exiting)
{
	// Controllers that are not player controllers never registered with the session, so they are
	// passed over.
	if (APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		if (GameSession != nullptr)
		{
			GameSession->NotifyLogout(PC);
		}
	}
}

UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController)
{
	(void)InController;
	return DefaultPawnClass.Get();
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
	// Only yaw is taken so that the pawn stands upright: a start with pitch 30 and yaw 90 gives a
	// pawn with pitch 0 and yaw 90. A null start means the origin with no rotation.
	const FRotator StartRotation(0.0, StartSpot ? StartSpot->GetActorRotation().Yaw : 0.0, 0.0);
	const FVector StartLocation = StartSpot ? StartSpot->GetActorLocation() : FVector::ZeroVector;
	return SpawnDefaultPawnAtTransform(NewPlayer, FTransform(StartRotation, StartLocation));
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	UWorld* World = GetWorld();
	UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
	// Null is an accepted result; the restart methods see that no pawn was set and report the
	// failure to the controller.
	if (World == nullptr || PawnClass == nullptr)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.Instigator = GetInstigator();
	SpawnInfo.ObjectFlags |= RF_Transient;
	APawn* Result = World->SpawnActor<APawn>(PawnClass, SpawnTransform, SpawnInfo);
	if (Result == nullptr)
	{
		UE_LOG(LogGameMode, Warning, TEXT("SpawnDefaultPawnAtTransform: couldn't spawn pawn of class %s"), *PawnClass->GetName());
	}
	return Result;
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
	if (NewPlayer == nullptr || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	// Usually returns the spot that UpdatePlayerStartSpot stored at login, as long as that actor
	// still exists.
	AActor* StartSpot = FindPlayerStart(NewPlayer);
	if (StartSpot == nullptr)
	{
		// Without a start, keep the controller's view direction at the origin.
		FRotator SpawnRotation = NewPlayer->GetControlRotation();
		SpawnRotation.Pitch = 0.0;
		SpawnRotation.Roll = 0.0;
		RestartPlayerAtTransform(NewPlayer, FTransform(SpawnRotation, FVector::ZeroVector));
		return;
	}
	RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
	if (NewPlayer == nullptr || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	// The full rotation is kept for the view, unlike the pawn's yaw-only one, so a start pitched
	// by 30 makes the player look up by 30 while the pawn stays level. FinishRestartPlayer drops
	// the roll.
	FRotator SpawnRotation = StartSpot ? StartSpot->GetActorRotation() : FRotator::ZeroRotator;
	// A controller that already has a pawn keeps it where it stands; only possession, view and
	// defaults are redone.
	if (NewPlayer->GetPawn() == nullptr && GetDefaultPawnClassForController(NewPlayer) != nullptr)
	{
		NewPlayer->SetPawn(SpawnDefaultPawnFor(NewPlayer, StartSpot));
	}
	if (NewPlayer->GetPawn() == nullptr)
	{
		FailedToRestartPlayer(NewPlayer);
		return;
	}
	FinishRestartPlayer(NewPlayer, SpawnRotation);
}

void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	if (NewPlayer == nullptr || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	// As with a player start, an existing pawn is not moved to SpawnTransform; only the
	// transform's rotation reaches the controller.
	if (NewPlayer->GetPawn() == nullptr && GetDefaultPawnClassForController(NewPlayer) != nullptr)
	{
		NewPlayer->SetPawn(SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform));
	}
	if (NewPlayer->GetPawn() == nullptr)
	{
		FailedToRestartPlayer(NewPlayer);
		return;
	}
	FinishRestartPlayer(NewPlayer, SpawnTransform.Rotator());
}

// Shared end of both restart paths. NewPlayer must be non-null and already have a pawn, which both
// callers check.
void AGameModeBase::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
	// The pawn is held in a local because the controller's pointer is cleared next and Possess
	// needs it.
	APawn* NewPawn = NewPlayer->GetPawn();
	// SetPawn made the pawn current without possession; possess it properly now.
	NewPlayer->SetPawn(nullptr);
	NewPlayer->Possess(NewPawn);
	// Possession can be refused, leaving the controller without a pawn, so the result is checked
	// again before defaults are applied.
	if (NewPlayer->GetPawn() == nullptr)
	{
		FailedToRestartPlayer(NewPlayer);
		return;
	}
	// Set after Possess, so that the start's direction is the one that remains.
	FRotator NewControllerRot = StartRotation;
	NewControllerRot.Roll = 0.0;
	NewPlayer->SetControlRotation(NewControllerRot);
	SetPlayerDefaults(NewPlayer->GetPawn());
}

void AGameModeBase::FailedToRestartPlayer(AController* NewPlayer)
{
	if (APlayerController* PC = Cast<APlayerController>(NewPlayer))
	{
		PC->FailedToSpawnPawn();
	}
}

bool AGameModeBase::ShouldSpawnAtStartSpot(AController* Player)
{
	return Player != nullptr && Player->StartSpot.IsValid();
}

// Searches in falling priority: a start whose tag equals IncomingName, the controller's stored
// StartSpot, a start from ChoosePlayerStart, and last the world settings actor. An unmatched name
// is not an error; the search just goes on. Null is possible only without a world or when that
// last actor is missing too.
AActor* AGameModeBase::FindPlayerStart(AController* Player, const FString& IncomingName)
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	if (!IncomingName.IsEmpty())
	{
		// FName comparison ignores case, so the portal text need not match the tag's capitals.
		const FName IncomingPlayerStartTag(*IncomingName);
		for (AActor* Actor : World->GetActors())
		{
			APlayerStart* Start = Cast<APlayerStart>(Actor);
			if (IsValid(Start) && Start->PlayerStartTag == IncomingPlayerStartTag)
			{
				return Start;
			}
		}
	}
	if (ShouldSpawnAtStartSpot(Player))
	{
		return Player->StartSpot.Get();
	}
	AActor* BestStart = ChoosePlayerStart(Player);
	if (BestStart == nullptr)
	{
		UE_LOG(LogGameMode, Log, TEXT("FindPlayerStart: no player start; using the world origin"));
		BestStart = World->GetWorldSettings(false, false);
	}
	return BestStart;
}

AActor* AGameModeBase::ChoosePlayerStart(AController* Player)
{
	(void)Player;
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	// The first start no pawn stands on; otherwise the first start.
	APlayerStart* FirstStart = nullptr;
	for (AActor* Actor : World->GetActors())
	{
		APlayerStart* Start = Cast<APlayerStart>(Actor);
		if (!IsValid(Start))
		{
			continue;
		}
		if (FirstStart == nullptr)
		{
			FirstStart = Start;
		}
		bool bOccupied = false;
		// Each start is checked against the world's actors, so the cost grows with starts times
		// actors.
		for (AActor* Other : World->GetActors())
		{
			APawn* OtherPawn = Cast<APawn>(Other);
			// Squared distances avoid a square root. The limit is strict: a pawn offset by 30 and
			// 40 units gives 900 + 1600 = 2500, which is not below 2500, so the start is free.
			// Height counts as well.
			if (IsValid(OtherPawn) && FVector::DistSquared(OtherPawn->GetActorLocation(), Start->GetActorLocation()) < 50.0 * 50.0)
			{
				bOccupied = true;
				break;
			}
		}
		if (!bOccupied)
		{
			return Start;
		}
	}
	return FirstStart;
}

// Player must be non-null, since a found start is written to it directly. On failure the
// controller keeps its earlier StartSpot.
bool AGameModeBase::UpdatePlayerStartSpot(AController* Player, const FString& Portal, FString& OutErrorMessage)
{
	OutErrorMessage.Reset();
	AActor* const StartSpot = FindPlayerStart(Player, Portal);
	if (StartSpot != nullptr)
	{
		FRotator StartRotation(0.0, StartSpot->GetActorRotation().Yaw, 0.0);
		Player->SetInitialLocationAndRotation(StartSpot->GetActorLocation(), StartRotation);
		// Storing the spot makes later FindPlayerStart calls return it instead of choosing anew.
		Player->StartSpot = StartSpot;
		return true;
	}
	OutErrorMessage = TEXT("Failed to find PlayerStart");
	return false;
}

bool AGameModeBase::SetPause(APlayerController* PC, bool bPause)
{
	(void)PC;
	// The return value tells whether the request was accepted, not whether the world is now
	// paused. ClearPause skips the bPauseable test, so a pause can be lifted even when new ones
	// are not allowed.
	if (!bPauseable || GetWorld() == nullptr)
	{
		return false;
	}
	GetWorld()->SetPauseState(bPause);
	return true;
}

bool AGameModeBase::ClearPause()
{
	if (GetWorld() == nullptr)
	{
		return false;
	}
	GetWorld()->SetPauseState(false);
	return true;
}

bool AGameModeBase::IsPaused() const
{
	return GetWorld() != nullptr && GetWorld()->IsPaused();
}
