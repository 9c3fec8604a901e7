// The world's calls into the game mode, controllers, local players and collision.
#include "Framework/GameFrameworkBridge.h"

#include "Engine/Engine.h"
#if __has_include("Engine/LocalPlayer.h")
#include "Engine/LocalPlayer.h"
#define VORNIC_HAS_LOCAL_PLAYER 1
#else
// Without the header ULocalPlayer is an incomplete type, so the functions that use its members
// compile to branches returning null, false or INDEX_NONE, or doing nothing.
#define VORNIC_HAS_LOCAL_PLAYER 0
#endif
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Components/PrimitiveComponent.h"
#include "GameFramework/Pawn.h"

#define VORNIC_HAS_GAME_MODE 1
#define VORNIC_HAS_PLAYER_CONTROLLER 1
#if VORNIC_HAS_GAME_MODE
#include "GameFramework/GameModeBase.h"
#endif
#if VORNIC_HAS_PLAYER_CONTROLLER
#include "GameFramework/PlayerController.h"
#endif

namespace UE::Engine::Private
{
	// The class is looked up by its reflected path and kept once found. A failed lookup is not
	// kept, so the next call tries again; callers must handle null.
	UClass* GetGameModeBaseClass()
	{
		static UClass* Class = nullptr;
		if (Class == nullptr)
		{
			// Registers classes whose modules have loaded but whose reflection objects are still
			// pending; without it the lookup below could miss the class early in start-up.
			ProcessNewlyLoadedUObjects();
			Class = FindObject<UClass>(nullptr, TEXT("/Script/Engine.GameModeBase"));
		}
		return Class;
	}

	void InitGameModeForPlay(UWorld* World, const FURL& InURL)
	{
#if VORNIC_HAS_GAME_MODE
		if (AGameModeBase* GameMode = World->GetAuthGameMode())
		{
			FString Options;
			// The game mode takes the options as one string, each led by a question mark: the
			// entries "game=Duel" and "listen" become "?game=Duel?listen". An address without
			// options gives an empty string.
			for (const FString& Option : InURL.Op)
			{
				Options += TEXT("?");
				Options += Option;
			}
			FString Error;
			GameMode->InitGame(World->GetMapName(), Options, Error);
			// An error from InitGame is only logged; the world keeps this game mode and carries
			// on.
			if (!Error.IsEmpty())
			{
				UE_LOG(LogWorld, Warning, TEXT("InitGame of %s reported: %s"), *GameMode->GetName(), *Error);
			}
		}
#else
		(void)World;
		(void)InURL;
#endif
	}

	void StartPlayThroughGameMode(UWorld* World)
	{
#if VORNIC_HAS_GAME_MODE
		if (AGameModeBase* GameMode = World->GetAuthGameMode())
		{
			GameMode->StartPlay();
		}
#else
		(void)World;
#endif
	}

	bool IsPlayerControllerObject(const AActor* Actor)
	{
		static UClass* PlayerControllerClass = nullptr;
		if (PlayerControllerClass == nullptr)
		{
			ProcessNewlyLoadedUObjects();
			PlayerControllerClass = FindObject<UClass>(nullptr, TEXT("/Script/Engine.PlayerController"));
		}
		// Subclasses of the player controller count too. A null actor, or a class not registered
		// yet, gives false.
		return Actor != nullptr && PlayerControllerClass != nullptr && Actor->IsA(PlayerControllerClass);
	}

	ULocalPlayer* GetFirstLocalPlayerFromController(const UWorld* World)
	{
#if VORNIC_HAS_PLAYER_CONTROLLER && VORNIC_HAS_LOCAL_PLAYER
		// The entries are weak, so a destroyed controller yields null and is skipped. A controller
		// whose Player is not a local player, such as one driven by a network connection, fails
		// the second cast and the search goes on.
		for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
		{
			if (APlayerController* PC = Cast<APlayerController>(Entry.Get()))
			{
				if (ULocalPlayer* Player = Cast<ULocalPlayer>(PC->Player))
				{
					return Player;
				}
			}
		}
#else
		(void)World;
#endif
		return nullptr;
	}

	// Logs a player in through the game mode: PreLogin may refuse, Login creates the controller,
	// then roles and player are set before PostLogin. On failure it returns null with the reason
	// in Error. The caller must pass a valid world.
	APlayerController* SpawnPlayActor(UWorld* World, UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FString& UniqueId, FString& Error, uint8 InNetPlayerIndex)
	{
#if VORNIC_HAS_GAME_MODE && VORNIC_HAS_PLAYER_CONTROLLER
		(void)InNetPlayerIndex;
		AGameModeBase* GameMode = World->GetAuthGameMode();
		if (GameMode == nullptr)
		{
			Error = TEXT("No game mode");
			return nullptr;
		}
		FString Options;
		for (const FString& Option : InURL.Op)
		{
			Options += TEXT("?");
			Options += Option;
		}
		// The id the net driver confirmed for a remote player; empty for a guest and a local player.
		const FUniqueNetIdRepl NetId(UniqueId);
		GameMode->PreLogin(Options, InURL.Host, NetId, Error);
		// PreLogin returns no result, so the error text is the refusal: any text here stops the
		// login before a controller exists.
		if (!Error.IsEmpty())
		{
			return nullptr;
		}
		APlayerController* PC = GameMode->Login(Player, RemoteRole, InURL.Portal, Options, NetId, Error);
		if (PC == nullptr)
		{
			// A null controller must come with a reason, so a generic one is filled in only when
			// Login gave none.
			if (Error.IsEmpty())
			{
				Error = TEXT("Login failed");
			}
			return nullptr;
		}
		PC->SetRole(ROLE_Authority);
		// ROLE_None as the remote role means that no other machine holds a copy, so such a
		// controller is not replicated.
		PC->SetReplicates(RemoteRole != ROLE_None);
		// An autonomous proxy is a controller that its owning client drives itself, rather than
		// one that only follows the server.
		if (RemoteRole == ROLE_AutonomousProxy)
		{
			PC->SetAutonomousProxy(true);
		}
		// The player is attached before PostLogin, so that game mode code running there finds a
		// controller that already has its player.
		PC->SetPlayer(Player);
		GameMode->PostLogin(PC);
		return PC;
#else
		(void)World;
		(void)Player;
		(void)RemoteRole;
		(void)InURL;
		(void)UniqueId;
		(void)InNetPlayerIndex;
		Error = TEXT("The game framework has no player controllers");
		return nullptr;
#endif
	}

	UClass* GetLocalPlayerClass()
	{
		ProcessNewlyLoadedUObjects();
		return FindObject<UClass>(nullptr, TEXT("/Script/Engine.LocalPlayer"));
	}

	void ClearLocalPlayerController(ULocalPlayer* Player)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		if (Player != nullptr)
		{
			Player->PlayerController = nullptr;
		}
#else
		(void)Player;
#endif
	}

	bool LocalPlayerSpawnPlayActor(ULocalPlayer* Player, const FString& URL, FString& OutError, UWorld* World)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		return Player != nullptr && Player->SpawnPlayActor(URL, OutError, World);
#else
		(void)Player;
		(void)URL;
		(void)World;
		OutError = TEXT("Local players are not available");
		return false;
#endif
	}

	void LocalPlayerAdded(ULocalPlayer* Player, int32 ControllerId)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		if (Player != nullptr)
		{
			// There may be no engine yet, in which case the player is added with a null viewport.
			Player->PlayerAdded(GEngine ? GEngine->GameViewport : nullptr, ControllerId);
		}
#else
		(void)Player;
		(void)ControllerId;
#endif
	}

	void LocalPlayerRemoved(ULocalPlayer* Player)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		if (Player != nullptr)
		{
			Player->PlayerRemoved();
		}
#else
		(void)Player;
#endif
	}

	int32 GetLocalPlayerControllerId(const ULocalPlayer* Player)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		// INDEX_NONE stands for no player, so callers can tell it from a real id such as 0.
		return Player ? Player->GetControllerId() : INDEX_NONE;
#else
		(void)Player;
		return INDEX_NONE;
#endif
	}

	// With a world, the result is the player's controller in that world; with a null world, it is
	// the controller the player currently holds, whichever world that belongs to.
	APlayerController* GetLocalPlayerController(const ULocalPlayer* Player, const UWorld* World)
	{
#if VORNIC_HAS_LOCAL_PLAYER
		if (Player == nullptr)
		{
			return nullptr;
		}
		return World ? Player->GetPlayerController(World) : Player->PlayerController;
#else
		(void)Player;
		(void)World;
		return nullptr;
#endif
	}

	APawn* GetControllerPawn(APlayerController* Controller)
	{
#if VORNIC_HAS_PLAYER_CONTROLLER
		return Controller ? Controller->GetPawn() : nullptr;
#else
		(void)Controller;
		return nullptr;
#endif
	}

	AController* GetPawnController(const APawn* Pawn)
	{
		return Pawn ? Pawn->GetController() : nullptr;
	}

	bool TestEncroachment(UWorld* World, const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation, FVector* ProposedAdjustment)
	{
		if (ProposedAdjustment)
		{
			*ProposedAdjustment = FVector::ZeroVector;
		}
		// The actor's root shape, placed where the actor would stand, against what blocks it.
		const UPrimitiveComponent* Root = TestActor ? Cast<UPrimitiveComponent>(TestActor->GetRootComponent()) : nullptr;
		// Without a world, a primitive root component, or collision enabled on both the component
		// and the actor, there is nothing to test, so the place counts as free.
		if (World == nullptr || Root == nullptr || !Root->IsCollisionEnabled() || !TestActor->GetActorEnableCollision())
		{
			return false;
		}
		const FCollisionShape Shape = Root->GetCollisionShape();
		// A shape with no extent takes up no space and is also reported as free.
		if (Shape.IsNearlyZero())
		{
			return false;
		}
		// The query uses simple collision and ignores the tested actor; otherwise an actor already
		// standing near the location could collide with itself.
		FCollisionQueryParams Params(FName(TEXT("EncroachingBlockingGeometry")), false, TestActor);
		// The query carries the root's own channel responses and object type, so the result
		// follows the collision settings of this actor and not general defaults.
		const FCollisionResponseParams Responses(Root->GetCollisionResponseToChannels());
		return World->OverlapAnyTestByChannel(TestLocation, TestRotation.Quaternion(), Root->GetCollisionObjectType(), Shape, Params, Responses);
	}
}
