// The world: creation, spawning and destruction of actors, the frame, and play.
#include "Engine/World.h"

#include "Collision/PrimitiveCollisionIndex.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Framework/EngineLog.h"
#include "Framework/GameFrameworkBridge.h"
#include "Framework/TickTaskManager.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "Misc/Paths.h"
#include "PhysicsEngine/PhysScene.h"
#include "Tickable.h"
#include "TimerManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"
#include "Misc/Redaction.h"

// These broadcasts are static, so one handler hears about all worlds and must check the world it
// is passed. In CreateWorld the order is OnPostWorldCreation, OnPreWorldInitialization,
// OnPostWorldInitialization; in CleanupWorld it is OnWorldBeginTearDown (once per world),
// OnWorldCleanup, OnPostWorldCleanup. DestroyWorld fires OnPreWorldFinishDestroy after that, while
// the actors are still listed.
FWorldDelegates::FWorldEvent FWorldDelegates::OnPostWorldCreation;
FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnPreWorldInitialization;
FWorldDelegates::FWorldInitializationEvent FWorldDelegates::OnPostWorldInitialization;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginTearDown;
FWorldDelegates::FWorldCleanupEvent FWorldDelegates::OnWorldCleanup;
FWorldDelegates::FWorldCleanupEvent FWorldDelegates::OnPostWorldCleanup;
FWorldDelegates::FWorldEvent FWorldDelegates::OnPreWorldFinishDestroy;
FWorldDelegates::FOnWorldTickEvent FWorldDelegates::OnWorldTickStart;
FWorldDelegates::FOnWorldTickEvent FWorldDelegates::OnWorldPreActorTick;
FWorldDelegates::FOnWorldTickEvent FWorldDelegates::OnWorldPostActorTick;
FWorldDelegates::FOnPreLoadMap FWorldDelegates::PreLoadMap;
FWorldDelegates::FWorldEvent FWorldDelegates::PostLoadMapWithWorld;

UWorld* GetWorldFromObject(const UObject* Object)
{
	return Object ? Object->GetWorld() : nullptr;
}

UWorld::UWorld() : TickManager(new FTickTaskManager(this))
{
}

// The world owns these four raw pointers. Some may be null here, because DestroyWorld already
// frees the physics scene and the collision index and own timer manager are created only on
// demand; deleting null does nothing.
UWorld::~UWorld()
{
	delete PhysicsScene;
	PhysicsScene = nullptr;
	delete CollisionIndex;
	CollisionIndex = nullptr;
	delete TickManager;
	TickManager = nullptr;
	delete OwnTimerManager;
	OwnTimerManager = nullptr;
}

// Creates the world in two stages: CreateWorldObject builds the object, its level and its settings
// actor, then InitWorld adds physics and subsystems. A null result means the object could not be
// created, and no context has been made for it.
UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName, UPackage* InWorldPackage, bool bAddToRoot)
{
	UWorld* World = UE::Engine::Private::CreateWorldObject(InWorldType, WorldName, InWorldPackage, bAddToRoot);
	if (World == nullptr)
	{
		return nullptr;
	}
	if (bInformEngineOfWorld && GEngine != nullptr)
	{
		// The context is linked before InitWorld, so subsystems and initialization handlers can
		// already find this world's context through the engine.
		FWorldContext& Context = GEngine->CreateNewWorldContext(InWorldType);
		Context.SetCurrentWorld(World);
	}
	World->InitWorld();
	return World;
}

namespace UE::Engine::Private
{
	UWorld* CreateWorldObject(EWorldType::Type InWorldType, FName WorldName, UPackage* InWorldPackage, bool bAddToRoot)
	{
		if (WorldName == NAME_None)
		{
			// An unnamed world without a package ends up as "Untitled" in the package
			// "/Temp/Untitled".
			WorldName = FName(TEXT("Untitled"));
		}
		UPackage* Package = InWorldPackage;
		if (Package == nullptr)
		{
			Package = CreatePackage(*(FString(TEXT("/Temp/")) + WorldName.ToString()));
		}
		// A world of the same name that is still around (not yet collected) moves out of the way.
		if (UObject* Existing = StaticFindObjectFast(nullptr, reinterpret_cast<UObject*>(Package), WorldName))
		{
			Existing->Rename(nullptr, GetTransientPackage());
		}
		UWorld* World = NewObject<UWorld>(reinterpret_cast<UObject*>(Package), UWorld::StaticClass(), WorldName, RF_Transactional);
		if (World == nullptr)
		{
			return nullptr;
		}
		World->WorldType = InWorldType;
		if (bAddToRoot)
		{
			// Rooting keeps the collector from freeing the world while nothing else refers to it;
			// DestroyWorld takes it out of the root set again.
			World->AddToRoot();
		}
		ULevel* Level = NewObject<ULevel>(World, ULevel::StaticClass(), FName(TEXT("PersistentLevel")));
		Level->OwningWorld = World;
		// The level must be in place before the settings actor is spawned, because SpawnActor puts
		// actors in PersistentLevel by default and fails without a level.
		World->PersistentLevel = Level;
		World->CurrentLevel = Level;
		FActorSpawnParameters Params;
		Params.Name = FName(TEXT("WorldSettings"));
		AWorldSettings* Settings = World->SpawnActor<AWorldSettings>(Params);
		Level->SetWorldSettings(Settings);
		// Handlers get a world with a level and settings, but InitWorld has not run yet:
		// bIsWorldInitialized is still false and the subsystem collection is not initialized.
		FWorldDelegates::OnPostWorldCreation.Broadcast(World);
		return World;
	}
}

// Runs once per initialization: a second call returns at once, without broadcasts. The flag is
// raised only after the subsystems are set up, so code in their PostInitialize still sees it as
// false, while OnPostWorldInitialization handlers see it as true.
void UWorld::InitWorld(const FWorldInitializationValues IVS)
{
	if (bIsWorldInitialized)
	{
		return;
	}
	FWorldDelegates::OnPreWorldInitialization.Broadcast(this, IVS);
	bShouldSimulatePhysics = IVS.bShouldSimulatePhysics;
	if (IVS.bCreatePhysicsScene && PhysicsScene == nullptr)
	{
		PhysicsScene = new FPhysScene(this);
	}
	SubsystemCollection.Initialize(this);
	// PostInitialize gets its own pass after the whole collection is initialized, so one subsystem
	// can rely on another there whatever their order.
	for (UWorldSubsystem* Subsystem : GetSubsystemArray<UWorldSubsystem>())
	{
		Subsystem->PostInitialize();
	}
	bIsWorldInitialized = true;
	FWorldDelegates::OnPostWorldInitialization.Broadcast(this, IVS);
}

// Readies the level for play and must come before actor ticks: Tick skips all tick groups and the
// physics step until bActorsInitialized is set. Passing false for bResetTime keeps the clocks
// running from their present values.
void UWorld::InitializeActorsForPlay(const FURL& InURL, bool bResetTime)
{
	if (bActorsInitialized)
	{
		return;
	}
	if (bResetTime)
	{
		TimeSeconds = 0.0;
		UnpausedTimeSeconds = 0.0;
		RealTimeSeconds = 0.0;
		AudioTimeSeconds = 0.0;
	}
	URL = InURL;
	if (PersistentLevel)
	{
		PersistentLevel->URL = InURL;
		PersistentLevel->UpdateLevelComponents();
	}
	// The order matters: components are updated first, then the game mode step runs, and only then
	// are the actors initialized, so their initialization can count on both earlier steps.
	UE::Engine::Private::InitGameModeForPlay(this, InURL);
	if (PersistentLevel)
	{
		PersistentLevel->RouteActorInitialize();
	}
	bActorsInitialized = true;
	for (UWorldSubsystem* Subsystem : GetSubsystemArray<UWorldSubsystem>())
	{
		Subsystem->OnWorldComponentsUpdated(*this);
	}
}

// Starts play once. Subsystems hear of it before the actors do, and the OnWorldBeginPlay broadcast
// comes last, when the actors have been dispatched.
void UWorld::BeginPlay()
{
	if (bBegunPlay)
	{
		return;
	}
	for (UWorldSubsystem* Subsystem : GetSubsystemArray<UWorldSubsystem>())
	{
		Subsystem->OnWorldBeginPlay(*this);
	}
	UE::Engine::Private::StartPlayThroughGameMode(this);
	// Without a game mode (or when it did not get there) the world settings start play.
	if (!bBegunPlay)
	{
		// NotifyBeginPlay dispatches BeginPlay to the initialized actors and sets bBegunPlay
		// itself. The flag is set by hand only when there is no settings actor to do so.
		if (AWorldSettings* Settings = GetWorldSettings(false, false))
		{
			Settings->NotifyBeginPlay();
		}
		else
		{
			bBegunPlay = true;
		}
	}
	OnWorldBeginPlay.Broadcast();
}

// Once the flag is up, SpawnActor refuses new actors and Tick returns at once. Repeated calls are
// ignored, so handlers hear of the teardown a single time.
void UWorld::BeginTearingDown()
{
	if (bIsTearingDown)
	{
		return;
	}
	bIsTearingDown = true;
	FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);
}

// Takes the world out of play but leaves its actors listed; DestroyWorld is what discards them. A
// bSessionEnded of true gives actors the reason Quit, false gives LevelTransition.
void UWorld::CleanupWorld(bool bSessionEnded, bool bCleanupResources, UWorld* NewWorld)
{
	(void)NewWorld;
	BeginTearingDown();
	FWorldDelegates::OnWorldCleanup.Broadcast(this, bSessionEnded, bCleanupResources);
	// Every actor leaves play: a level change, or the end of the session.
	const EEndPlayReason::Type Reason = bSessionEnded ? EEndPlayReason::Quit : EEndPlayReason::LevelTransition;
	if (PersistentLevel)
	{
		// A copy, because an actor's end of play may destroy other actors and change the level's
		// list during the walk. IsValid then skips those that died on the way.
		const TArray<AActor*> Actors = PersistentLevel->Actors;
		for (AActor* Actor : Actors)
		{
			if (IsValid(Actor))
			{
				Actor->RouteEndPlay(Reason);
			}
		}
		// Components are unregistered in a second pass, so that every EndPlay runs while the other
		// actors' components have not yet been unregistered by this cleanup.
		for (AActor* Actor : Actors)
		{
			if (IsValid(Actor))
			{
				Actor->UnregisterAllComponents();
			}
		}
	}
	if (OwningGameInstance != nullptr)
	{
		// Timers and latent actions of the world's objects go with it.
		const TArray<AActor*> Actors = PersistentLevel ? PersistentLevel->Actors : TArray<AActor*>();
		for (AActor* Actor : Actors)
		{
			if (Actor != nullptr)
			{
				// The game instance's timer manager is not owned by this world and lives on after
				// it, so timers bound to these actors have to be removed one by one.
				OwningGameInstance->GetTimerManager().ClearAllTimersForObject(Actor);
			}
		}
	}
	// Subsystems go after the actors, so code that runs at end of play can still use them.
	SubsystemCollection.Deinitialize();
	// Only the play flags are reset. bIsTearingDown stays set, so the world takes no new actors
	// and no longer ticks.
	bBegunPlay = false;
	bActorsInitialized = false;
	FWorldDelegates::OnPostWorldCleanup.Broadcast(this, bSessionEnded, bCleanupResources);
}

void UWorld::DestroyWorld(bool bInformEngineOfWorld, UWorld* NewWorld)
{
	if (!bIsTearingDown || bIsWorldInitialized)
	{
		CleanupWorld(true, true, NewWorld);
	}
	bIsWorldInitialized = false;
	FWorldDelegates::OnPreWorldFinishDestroy.Broadcast(this);
	if (PersistentLevel)
	{
		for (AActor* Actor : PersistentLevel->Actors)
		{
			if (Actor != nullptr)
			{
				// Marking does not free the actors; it makes IsValid false for them at once and
				// leaves the memory to the collector. The list is emptied afterwards, and the
				// collision index is told so that it does not go on answering with them.
				Actor->MarkAsGarbage();
			}
		}
		PersistentLevel->ResetActors();
		GetPrimitiveCollisionIndex().NoteActorsCleared();
	}
	if (bInformEngineOfWorld && GEngine != nullptr)
	{
		GEngine->DestroyWorldContext(this);
	}
	delete PhysicsScene;
	// Cleared because the destructor, which runs later when the object is collected, deletes the
	// same pointer.
	PhysicsScene = nullptr;
	RemoveFromRoot();
	MarkAsGarbage();
}

// Spawning ------------------------------------------------------------------------------------------------

AActor* UWorld::SpawnActor(UClass* Class, FVector const* Location, FRotator const* Rotation, const FActorSpawnParameters& SpawnParameters)
{
	// Starts as the identity, so a null location means the origin and a null rotation means no
	// rotation.
	FTransform Transform;
	if (Location)
	{
		Transform.SetLocation(*Location);
	}
	if (Rotation)
	{
		Transform.SetRotation(FQuat(*Rotation));
	}
	return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActorAbsolute(UClass* Class, FTransform const& AbsoluteTransform, const FActorSpawnParameters& SpawnParameters)
{
	return SpawnActor(Class, &AbsoluteTransform, SpawnParameters);
}

// The other spawn functions here end in this one. It checks the request, settles the name and then
// the place, and only then creates the object, so a refusal up to that point leaves nothing to
// undo. Callers must be ready for a null result.
AActor* UWorld::SpawnActor(UClass* Class, FTransform const* UserTransformPtr, const FActorSpawnParameters& SpawnParameters)
{
	if (Class == nullptr)
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because no class was specified"));
		return nullptr;
	}
	if (!Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because %s is not an actor class"), *Class->GetName());
		return nullptr;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because class %s is abstract"), *Class->GetName());
		return nullptr;
	}
	if (bIsTearingDown)
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because the world %s is being torn down"), *GetName());
		return nullptr;
	}
	// The class must match exactly; a template of a subclass is refused too, since the new object
	// copies its values from the template.
	if (SpawnParameters.Template != nullptr && SpawnParameters.Template->GetClass() != Class)
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because the template's class %s is not %s"), *SpawnParameters.Template->GetClass()->GetName(), *Class->GetName());
		return nullptr;
	}
	ULevel* Level = SpawnParameters.OverrideLevel ? SpawnParameters.OverrideLevel : PersistentLevel.Get();
	if (Level == nullptr)
	{
		UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because the world has no level"));
		return nullptr;
	}

	FName NewActorName = SpawnParameters.Name;
	if (NewActorName != NAME_None)
	{
		// Names must be unique within the level, so a name already taken is settled by NameMode.
		// Required_Fatal acts here just like Required_ErrorAndReturnNull: it logs and returns
		// null.
		if (UObject* Existing = StaticFindObjectFast(nullptr, Level, NewActorName))
		{
			switch (SpawnParameters.NameMode)
			{
			case ESpawnActorNameMode::Required_Fatal:
			case ESpawnActorNameMode::Required_ErrorAndReturnNull:
				UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because an object named %s already exists in %s"), *NewActorName.ToString(), *Level->GetName());
				return nullptr;
			case ESpawnActorNameMode::Required_ReturnNull:
				return nullptr;
			case ESpawnActorNameMode::Requested:
				// The number suffix is dropped before a new name is made: a taken "Door_3" yields
				// a unique name based on "Door", not one based on "Door_3".
				NewActorName = MakeUniqueObjectName(Level, Class, FName(*NewActorName.GetPlainNameString()));
				break;
			}
			(void)Existing;
		}
	}
	else
	{
		NewActorName = MakeUniqueObjectName(Level, Class, FName(*Class->GetName()));
	}

	FTransform UserTransform = UserTransformPtr ? *UserTransformPtr : FTransform::Identity;
	// The actor does not exist yet, so the template or the class default object stands in for it
	// in the collision test and supplies the default handling. A method that is still Undefined
	// after this spawns without a test.
	const AActor* Template = SpawnParameters.Template ? SpawnParameters.Template : Cast<AActor>(Class->GetDefaultObject());
	ESpawnActorCollisionHandlingMethod Handling = SpawnParameters.SpawnCollisionHandlingOverride;
	if (Handling == ESpawnActorCollisionHandlingMethod::Undefined)
	{
		Handling = Template ? Template->SpawnCollisionHandlingMethod : ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	}
	if (Handling != ESpawnActorCollisionHandlingMethod::AlwaysSpawn && Handling != ESpawnActorCollisionHandlingMethod::Undefined && Template != nullptr)
	{
		FVector Adjustment = FVector::ZeroVector;
		if (EncroachingBlockingGeometry(Template, UserTransform.GetLocation(), UserTransform.Rotator(), &Adjustment))
		{
			if (Handling == ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding)
			{
				UE_LOG(LogSpawn, Log, TEXT("SpawnActor of %s: the location is blocked, nothing spawned"), *Class->GetName());
				return nullptr;
			}
			FVector Adjusted = UserTransform.GetLocation();
			// Adjusted changes only when a free spot is found. On failure, a method that insists
			// on spawning falls through with the requested location untouched.
			if (FindTeleportSpot(Template, Adjusted, UserTransform.Rotator()))
			{
				UserTransform.SetLocation(Adjusted);
			}
			else if (Handling == ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButDontSpawnIfColliding)
			{
				UE_LOG(LogSpawn, Log, TEXT("SpawnActor of %s: the location is blocked and no free spot was found"), *Class->GetName());
				return nullptr;
			}
		}
	}

	AActor* Actor = NewObject<AActor>(Level, Class, NewActorName, SpawnParameters.ObjectFlags, SpawnParameters.Template);
	if (Actor == nullptr)
	{
		return nullptr;
	}
	// The actor is listed before its own code runs, so lookups made during PostSpawnInitialize
	// already find it.
	Level->AddActor(Actor);
	if (Level == PersistentLevel)
	{
		// The index covers the persistent level only; RemoveActorInternal makes the same check
		// when the actor leaves.
		GetPrimitiveCollisionIndex().NoteActorListed(Actor);
	}
	if (SpawnParameters.Template != nullptr)
	{
		// Values copied from the template that point at the template's own parts (its components)
		// point at the new actor's parts of the same name instead.
		for (TFieldIterator<FProperty> It(Class); It; ++It)
		{
			const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(*It);
			if (ObjectProperty == nullptr)
			{
				continue;
			}
			// ArrayDim is 1 for a plain property and the element count for a fixed-size array, so
			// each element is looked at.
			for (int32 Index = 0; Index < ObjectProperty->ArrayDim; ++Index)
			{
				UObject* Value = ObjectProperty->GetObjectPropertyValue_InContainer(Actor, Index);
				if (Value != nullptr && Value->GetOuter() == SpawnParameters.Template)
				{
					// For example, a pointer to the template's own "Mesh" becomes a pointer to the
					// "Mesh" inside the new actor. If the actor has no object of that name, the
					// lookup gives null and so does the property.
					ObjectProperty->SetObjectPropertyValue_InContainer(Actor, StaticFindObjectFast(nullptr, Actor, Value->GetFName()), Index);
				}
			}
		}
	}
	if (SpawnParameters.CustomPreSpawnInitalization)
	{
		// The caller's hook sees the finished copy with its pointers already redirected, but runs
		// before PostSpawnInitialize, so values set here are in place for it.
		SpawnParameters.CustomPreSpawnInitalization(Actor);
	}
	Actor->PostSpawnInitialize(UserTransform, SpawnParameters.Owner, SpawnParameters.Instigator, SpawnParameters.bRemoteOwned,
		SpawnParameters.bNoFail, SpawnParameters.bDeferConstruction);
	// The actor may have been destroyed by its own code during initialization. With bNoFail the
	// pointer is returned even then, so such callers have to test it themselves.
	if (!IsValid(Actor) && !SpawnParameters.bNoFail)
	{
		return nullptr;
	}
	return Actor;
}

// Returns true when the actor is gone, going, or will go after its BeginPlay, and false when the
// request is refused. The object is only marked as garbage, so the pointer stays readable until
// collection.
bool UWorld::DestroyActor(AActor* ThisActor, bool bNetForce, bool bShouldModifyLevel)
{
	(void)bShouldModifyLevel;
	if (ThisActor == nullptr)
	{
		return false;
	}
	// Makes repeated calls harmless, including one made from Destroyed or an OnActorDestroyed
	// handler further down, because bActorIsBeingDestroyed is raised before either runs.
	if (ThisActor->IsActorBeingDestroyed() || ThisActor->IsGarbage())
	{
		return true;
	}
	if (ThisActor->GetWorld() != this)
	{
		UE_LOG(LogSpawn, Warning, TEXT("DestroyActor: %s is not in world %s"), *ThisActor->GetName(), *GetName());
		return false;
	}
	// The settings actor carries the world's time dilation and its start of play, so it lives as
	// long as the world does.
	if (ThisActor == GetWorldSettings(false, false))
	{
		return false;
	}
	// A client may only destroy its own, local actors unless forced.
	if (ThisActor->GetLocalRole() != ROLE_Authority && !bNetForce && !ThisActor->bNetTemporary)
	{
		return false;
	}
	if (ThisActor->IsActorBeginningPlay())
	{
		// Destroying an actor in the middle of its own BeginPlay would pull it apart under running
		// code; the wish is only noted here.
		ThisActor->bActorWantsDestroyDuringBeginPlay = true;
		return true;
	}
	ThisActor->bActorIsBeingDestroyed = true;
	ThisActor->Destroyed();
	OnActorDestroyed.Broadcast(ThisActor);

	TArray<AActor*> AttachedActors;
	ThisActor->GetAttachedActors(AttachedActors);
	for (AActor* Child : AttachedActors)
	{
		if (Child != nullptr)
		{
			Child->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
		}
	}
	ThisActor->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
	// Copied because clearing a child's owner can change the Children array that would otherwise
	// be walked.
	const TArray<AActor*> OwnedChildren = ThisActor->Children;
	for (AActor* Child : OwnedChildren)
	{
		if (Child != nullptr)
		{
			Child->SetOwner(nullptr);
		}
	}
	ThisActor->SetOwner(nullptr);
	// Done for any actor, whatever its class: the pointer is only compared with the list entries,
	// never used as a controller.
	RemoveController(reinterpret_cast<AController*>(ThisActor));
	// The world's game state and game mode go with their actor: nothing reaches one once it is freed.
	if (reinterpret_cast<UObject*>(GameState) == ThisActor)
	{
		GameState = nullptr;
	}
	if (reinterpret_cast<UObject*>(AuthorityGameMode) == ThisActor)
	{
		AuthorityGameMode = nullptr;
	}

	// Components are unregistered while the actor is still listed and valid, and are then marked
	// as garbage with it.
	ThisActor->UnregisterAllComponents();
	TArray<UActorComponent*> Components;
	ThisActor->GetComponents(Components);
	for (UActorComponent* Component : Components)
	{
		Component->MarkAsGarbage();
	}
	RemoveActorInternal(ThisActor);
	ThisActor->MarkAsGarbage();
	return true;
}

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, FVector TestLocation, FRotator TestRotation, FVector* ProposedAdjustment)
{
	return UE::Engine::Private::TestEncroachment(this, TestActor, TestLocation, TestRotation, ProposedAdjustment);
}

// Makes a single attempt, not a search. If (0,0,100) is blocked and the proposed adjustment is
// (0,0,20), then (0,0,120) is tested and written back only if it is free. On false, TestLocation
// is unchanged; a null actor counts as fitting anywhere.
bool UWorld::FindTeleportSpot(const AActor* TestActor, FVector& TestLocation, FRotator TestRotation)
{
	if (TestActor == nullptr)
	{
		return true;
	}
	FVector Adjustment = FVector::ZeroVector;
	if (!EncroachingBlockingGeometry(TestActor, TestLocation, TestRotation, &Adjustment))
	{
		return true;
	}
	if (!Adjustment.IsZero())
	{
		const FVector Candidate = TestLocation + Adjustment;
		if (!EncroachingBlockingGeometry(TestActor, Candidate, TestRotation, nullptr))
		{
			TestLocation = Candidate;
			return true;
		}
	}
	return false;
}

void UWorld::AddActorInternal(AActor* Actor)
{
	// The HoldsActor check keeps an actor from being listed twice.
	if (PersistentLevel && Actor && !PersistentLevel->HoldsActor(Actor))
	{
		PersistentLevel->AddActor(Actor);
		GetPrimitiveCollisionIndex().NoteActorListed(Actor);
	}
}

void UWorld::RemoveActorInternal(AActor* Actor)
{
	if (ULevel* Level = Actor ? Actor->GetLevel() : nullptr)
	{
		Level->RemoveActor(Actor);
		if (Level == PersistentLevel)
		{
			GetPrimitiveCollisionIndex().NoteActorUnlisted(Actor);
		}
	}
}

// Built at the first request, even from const callers, and kept until the destructor.
FPrimitiveCollisionIndex& UWorld::GetPrimitiveCollisionIndex() const
{
	if (CollisionIndex == nullptr)
	{
		CollisionIndex = new FPrimitiveCollisionIndex();
	}
	return *CollisionIndex;
}

// Hands out the live list, not a copy: a caller whose loop may spawn or destroy actors should copy
// it first, as NotifyBeginPlay does. Entries can be null after a destroy until Tick compacts the
// list.
const TArray<AActor*>& UWorld::GetActors() const
{
	static const TArray<AActor*> Empty;
	return PersistentLevel ? PersistentLevel->Actors : Empty;
}

int32 UWorld::GetActorCount() const
{
	return PersistentLevel ? PersistentLevel->GetNumLiveActors() : 0;
}

// Time and frame -------------------------------------------------------------------------------------------------

bool UWorld::IsPaused() const
{
	return bIsPaused || bDebugPauseExecution;
}

void UWorld::SetPauseState(bool bInPaused)
{
	bIsPaused = bInPaused;
}

// Chooses the manager anew at each call. Tick advances only the one returned here, so
// OwningGameInstance should be set before any timer is.
FTimerManager& UWorld::GetTimerManager() const
{
	if (OwningGameInstance != nullptr)
	{
		return OwningGameInstance->GetTimerManager();
	}
	if (OwnTimerManager == nullptr)
	{
		OwnTimerManager = new FTimerManager();
	}
	return *OwnTimerManager;
}

void UWorld::TickSubsystems(float DeltaSeconds)
{
	const bool bPaused = IsPaused();
	const TArray<UTickableWorldSubsystem*> Tickables = GetSubsystemArray<UTickableWorldSubsystem>();
	for (UTickableWorldSubsystem* Subsystem : Tickables)
	{
		// The list is a copy, and IsValid is checked right before use, because a subsystem that
		// ticked earlier in the loop may have ended a later one.
		if (IsValid(Subsystem) && Subsystem->IsTickableInitialized() && Subsystem->IsTickable() && (!bPaused || Subsystem->IsTickableWhenPaused()))
		{
			Subsystem->Tick(DeltaSeconds);
		}
	}
}

// Runs one frame: clocks, tick groups around the physics step, timers and latent actions,
// subsystems and tickable objects, then the late tick groups. A nested call from within a tick
// returns at once, since bInTick is still set.
void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
	if (bIsTearingDown || bInTick)
	{
		return;
	}
	bInTick = true;
	// Nothing walks the actors between frames: the holes of the last one's destroys close here.
	if (PersistentLevel)
	{
		PersistentLevel->CompactActors();
	}
	// Handlers here get the undilated delta and still see last frame's clocks; the actor tick
	// broadcasts below get the dilated delta.
	FWorldDelegates::OnWorldTickStart.Broadcast(this, TickType, DeltaSeconds);

	const float RealDelta = DeltaSeconds;
	float Dilation = TimeDilation;
	if (const AWorldSettings* Settings = GetWorldSettings(false, false))
	{
		// The two factors multiply. With a delta of 0.02, a world dilation of 0.5 and a settings
		// dilation of 0.5, game time advances by 0.005 while RealTimeSeconds advances by 0.02.
		Dilation *= Settings->GetEffectiveTimeDilation();
	}
	DeltaSeconds *= Dilation;
	// Read once for the clocks, groups, physics and timers, so a pause set by an actor's tick does
	// not split those steps. TickSubsystems asks again and notices it in the same frame.
	const bool bPaused = IsPaused();
	RealTimeSeconds += RealDelta;
	DeltaRealTimeSeconds = RealDelta;
	UnpausedTimeSeconds += DeltaSeconds;
	if (!bPaused)
	{
		TimeSeconds += DeltaSeconds;
		AudioTimeSeconds += DeltaSeconds;
	}
	DeltaTimeSeconds = DeltaSeconds;
	LatentActionManager.BeginFrame();

	const bool bDedicated = GetNetMode() == NM_DedicatedServer;
	// Kept in a variable so that the late groups and EndFrame always match the StartFrame above
	// them, whatever the ticks in between change.
	const bool bDoActorTicks = TickType != LEVELTICK_TimeOnly && bActorsInitialized;
	if (bDoActorTicks)
	{
		TickManager->StartFrame(DeltaSeconds, TickType, bPaused, bDedicated);
		FWorldDelegates::OnWorldPreActorTick.Broadcast(this, TickType, DeltaSeconds);
		TickManager->RunTickGroup(TG_PrePhysics);
		TickManager->RunTickGroup(TG_StartPhysics);
		if (PhysicsScene != nullptr && bShouldSimulatePhysics && !bPaused)
		{
			// Simulation is finished before TG_DuringPhysics starts. Movement that must count in
			// this frame belongs in the two groups above, and code that reads results belongs in
			// the groups below.
			PhysicsScene->Simulate(DeltaSeconds);
		}
		TickManager->RunTickGroup(TG_DuringPhysics);
		TickManager->RunTickGroup(TG_EndPhysics);
		TickManager->RunTickGroup(TG_PostPhysics);
	}
	if (!bPaused)
	{
		GetTimerManager().Tick(DeltaSeconds);
		LatentActionManager.ProcessLatentActions(nullptr, DeltaSeconds);
	}
	TickSubsystems(DeltaSeconds);
	FTickableGameObject::TickObjects(this, TickType, bPaused, DeltaSeconds);
	if (bDoActorTicks)
	{
		TickManager->RunTickGroup(TG_PostUpdateWork);
		TickManager->RunTickGroup(TG_LastDemotable);
		TickManager->RunTickGroup(TG_NewlySpawned);
		TickManager->EndFrame();
	}
	FWorldDelegates::OnWorldPostActorTick.Broadcast(this, TickType, DeltaSeconds);
	bInTick = false;
}

// Framework -------------------------------------------------------------------------------------------------------

ENetMode UWorld::GetNetMode() const
{
	return NetModeOverride;
}

AWorldSettings* UWorld::GetWorldSettings(bool bCheckStreamingPersistent, bool bChecked) const
{
	(void)bCheckStreamingPersistent;
	AWorldSettings* Settings = PersistentLevel ? PersistentLevel->GetWorldSettings(false) : nullptr;
	if (bChecked)
	{
		check(Settings != nullptr);
	}
	return Settings;
}

FString UWorld::GetMapName() const
{
	// A path such as "/Game/Maps/Arena" gives "Arena"; a world without a path goes by its object
	// name.
	if (!MapPath.IsEmpty())
	{
		return FPaths::GetBaseFilename(MapPath);
	}
	return GetName();
}

// Creates the game mode at most once and never on a client. The result tells whether the world has
// one, so a call that finds an existing game mode also returns true.
bool UWorld::SetGameMode(const FURL& InURL)
{
	if (AuthorityGameMode != nullptr || OwningGameInstance == nullptr || GetNetMode() == NM_Client)
	{
		return AuthorityGameMode != nullptr;
	}
	AuthorityGameMode = OwningGameInstance->CreateGameModeForURL(InURL, this);
	return AuthorityGameMode != nullptr;
}

void UWorld::AddController(AController* Controller)
{
	UObject* Object = reinterpret_cast<UObject*>(Controller);
	AActor* Actor = Cast<AActor>(Object);
	if (Actor == nullptr)
	{
		return;
	}
	// AddUnique makes a repeated registration harmless. Player controllers are in both lists, so
	// RemoveController has to clear both.
	ControllerList.AddUnique(Actor);
	if (UE::Engine::Private::IsPlayerControllerObject(Actor))
	{
		PlayerControllerList.AddUnique(Actor);
	}
}

void UWorld::RemoveController(AController* Controller)
{
	const AActor* Actor = reinterpret_cast<const AActor*>(Controller);
	if (Actor == nullptr)
	{
		return;
	}
	// Also drops entries whose actor has already been collected, so stale ones do not pile up.
	ControllerList.RemoveAll([Actor](const TWeakObjectPtr<AActor>& Entry) { return Entry.Get() == Actor || !Entry.IsValid(); });
	PlayerControllerList.RemoveAll([Actor](const TWeakObjectPtr<AActor>& Entry) { return Entry.Get() == Actor || !Entry.IsValid(); });
}

APlayerController* UWorld::GetFirstPlayerController() const
{
	for (const TWeakObjectPtr<AActor>& Entry : PlayerControllerList)
	{
		if (AActor* Actor = Entry.Get())
		{
			// DestroyActor raises this flag well before it takes the controller off the list, so
			// callbacks in between must not be handed a dying controller.
			if (!Actor->IsActorBeingDestroyed())
			{
				return reinterpret_cast<APlayerController*>(Actor);
			}
		}
	}
	return nullptr;
}

ULocalPlayer* UWorld::GetFirstLocalPlayerFromController() const
{
	return UE::Engine::Private::GetFirstLocalPlayerFromController(this);
}

APlayerController* UWorld::SpawnPlayActor(UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FString& UniqueId, FString& Error, uint8 InNetPlayerIndex)
{
	return UE::Engine::Private::SpawnPlayActor(this, Player, RemoteRole, InURL, UniqueId, Error, InNetPlayerIndex);
}

UGameViewportClient* UWorld::GetGameViewport() const
{
	if (GEngine != nullptr)
	{
		if (FWorldContext* Context = GEngine->GetWorldContextFromWorld(this))
		{
			return Context->GameViewport;
		}
	}
	return nullptr;
}

// Only checks and records the request; a true result means the travel is scheduled, not done.
// While NextURL is set, further requests are refused.
bool UWorld::ServerTravel(const FString& InURL, bool bAbsolute, bool bShouldSkipGameNotify)
{
	(void)bShouldSkipGameNotify;
	if (InURL.Contains(TEXT("%")))
	{
		UE_LOG(LogWorld, Error, TEXT("ServerTravel: the address %s holds '%%' and is refused"), *FRedaction::Address(InURL));
		return false;
	}
	if (GetNetMode() == NM_Client)
	{
		UE_LOG(LogWorld, Warning, TEXT("ServerTravel is not allowed on a client"));
		return false;
	}
	if (!NextURL.IsEmpty())
	{
		UE_LOG(LogWorld, Warning, TEXT("ServerTravel: a travel to %s is already under way"), *FRedaction::Address(NextURL));
		return false;
	}
	// Parsed only to test validity. A relative address is resolved against the level's current
	// URL, but the text stored and passed on is the one the caller gave.
	FURL TestURL(&PersistentLevel->URL, *InURL, bAbsolute ? TRAVEL_Absolute : TRAVEL_Relative);
	if (!TestURL.Valid)
	{
		UE_LOG(LogWorld, Warning, TEXT("ServerTravel: %s is not a valid address"), *FRedaction::Address(InURL));
		return false;
	}
	NextURL = InURL;
	NextSwitchCountdown = 0.f;
	// The travel runs at the start of the next frame, as every travel does.
	if (GEngine != nullptr)
	{
		GEngine->SetClientTravel(this, *InURL, bAbsolute ? TRAVEL_Absolute : TRAVEL_Relative);
	}
	return true;
}
