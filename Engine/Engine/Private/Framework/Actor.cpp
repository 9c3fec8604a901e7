// Actors: life cycle, ticking, transforms, attachment, components and network data.
#include "GameFramework/Actor.h"

#include "Components/ActorComponent.h"
#include "Components/InputComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/ActorChannel.h"
#include "Engine/Level.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "Framework/GameFrameworkBridge.h"
#include "GameFramework/InputSettings.h"
#include "GameFramework/PlayerController.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

#include <unordered_set>

AActor::AActor()
	: bAlwaysRelevant(false)
	, bOnlyRelevantToOwner(false)
	, bNetLoadOnClient(true)
	, bNetUseOwnerRelevancy(false)
	, bNetTemporary(false)
	, bTearOff(false)
	, bCanBeDamaged(true)
	, bBlockInput(false)
	, bFindCameraComponentWhenViewTarget(true)
	, NetDormancy(DORM_Awake)
	, bReplicates(false)
	, bReplicateMovement(false)
	, bHidden(false)
	, bActorEnableCollision(true)
	, bInputEnabled(true)
	, Role(ROLE_Authority)
	, RemoteRole(ROLE_None)
	, bActorInitialized(false)
	, bActorIsBeingDestroyed(false)
	, bHasRegisteredAllComponents(false)
	, bHasFinishedSpawning(false)
	, bActorWantsDestroyDuringBeginPlay(false)
	, bForceNetUpdate(false)
	, bNetStartup(false)
	, bDeferredSpawn(false)
{
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	PrimaryActorTick.EndTickGroup = TG_PrePhysics;
	PrimaryActorTick.bCanEverTick = false;
	PrimaryActorTick.bStartWithTickEnabled = true;
	PrimaryActorTick.Target = this;
}

AActor::AActor(const FObjectInitializer& ObjectInitializer) : AActor()
{
	(void)ObjectInitializer;
}

// Life cycle ----------------------------------------------------------------------------------------

void AActor::PostActorCreated()
{
}

void AActor::PreInitializeComponents()
{
}

void AActor::PostInitializeComponents()
{
	bActorInitialized = true;
}

void AActor::OnConstruction(const FTransform& Transform)
{
	(void)Transform;
}

void AActor::PostLoad()
{
	Super::PostLoad();
}

void AActor::PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned, bool bNoFail, bool bDeferConstruction)
{
	(void)bNoFail;
	UWorld* World = GetWorld();
	CreationTime = World ? World->GetTimeSeconds() : 0.0;
	// A spawned actor has authority where it was spawned; the net driver swaps roles for copies.
	if (bRemoteOwned)
	{
		ExchangeNetRoles(true);
	}
	else
	{
		RemoteRole = bReplicates ? ROLE_SimulatedProxy : ROLE_None;
	}
	SetOwner(InOwner);
	SetInstigator(InInstigator);

	if (RootComponent != nullptr)
	{
		RootComponent->SetWorldTransform(SpawnTransform);
	}
	for (UActorComponent* Component : OwnedComponentsInOrder)
	{
		if (Component != nullptr)
		{
			Component->OnComponentCreated();
		}
	}
	RegisterAllComponents();
	if (IsActorBeingDestroyed() || !IsValid(this))
	{
		return;
	}
	PostActorCreated();
	bDeferredSpawn = bDeferConstruction;
	if (!bDeferConstruction)
	{
		FinishSpawning(SpawnTransform, true);
	}
}

void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
	if (bHasFinishedSpawning || IsActorBeingDestroyed() || !IsValid(this))
	{
		return;
	}
	bHasFinishedSpawning = true;
	bDeferredSpawn = false;
	FTransform FinalTransform = Transform;
	if (RootComponent != nullptr)
	{
		// Only a transform other than the one the actor stands at moves it (a static root that is
		// not moved is no misuse).
		if (!bIsDefaultTransform && !RootComponent->GetComponentTransform().Equals(Transform, 0.0))
		{
			RootComponent->SetWorldTransform(Transform);
		}
		FinalTransform = RootComponent->GetComponentTransform();
	}
	OnConstruction(FinalTransform);

	UWorld* World = GetWorld();
	if (World != nullptr && World->AreActorsInitialized() && !bActorInitialized)
	{
		InitializeForPlay();
	}
	if (IsActorBeingDestroyed() || !IsValid(this))
	{
		return;
	}
	if (World != nullptr && World->HasBegunPlay() && !bAwaitingNetInit)
	{
		DispatchBeginPlay();
	}
	if (World != nullptr && IsValid(this))
	{
		World->OnActorSpawned.Broadcast(this);
	}
}

void AActor::InitializeForPlay()
{
	if (bActorInitialized || IsActorBeingDestroyed())
	{
		return;
	}
	if (!bHasRegisteredAllComponents)
	{
		RegisterAllComponents();
	}
	PreInitializeComponents();
	if (IsActorBeingDestroyed())
	{
		return;
	}
	InitializeComponents();
	PostInitializeComponents();
	// Subclasses that forget to call the base still count as initialised.
	bActorInitialized = true;
}

void AActor::DispatchBeginPlay(bool bFromLevelStreaming)
{
	(void)bFromLevelStreaming;
	UWorld* World = GetWorld();
	if (World == nullptr || ActorHasBegunPlay != EActorBeginPlayState::HasNotBegunPlay || IsActorBeingDestroyed() || !IsValid(this))
	{
		return;
	}
	if (bDeferredSpawn)
	{
		// Deferred spawns begin play when they finish spawning.
		return;
	}
	ActorHasBegunPlay = EActorBeginPlayState::BeginningPlay;
	BeginPlay();
	if (ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay)
	{
		ActorHasBegunPlay = EActorBeginPlayState::HasBegunPlay;
	}
	if (bActorWantsDestroyDuringBeginPlay)
	{
		bActorWantsDestroyDuringBeginPlay = false;
		Destroy();
	}
}

void AActor::BeginPlay()
{
	SetLifeSpan(InitialLifeSpan);
	RegisterAllActorTickFunctions(true, false);
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->IsRegistered() && !Component->HasBegunPlay())
		{
			Component->BeginPlay();
		}
	}
}

void AActor::Tick(float DeltaSeconds)
{
	if (UWorld* World = GetWorld())
	{
		World->GetLatentActionManager().ProcessLatentActions(this, DeltaSeconds);
	}
}

void AActor::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	(void)ThisTickFunction;
	if (IsActorBeingDestroyed() || !IsValid(this))
	{
		return;
	}
	if (TickType != LEVELTICK_ViewportsOnly)
	{
		Tick(DeltaTime);
	}
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay)
	{
		ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	}
	OnEndPlay.Broadcast(this, EndPlayReason);
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearAllTimersForObject(this);
		World->GetLatentActionManager().RemoveActionsForObject(this);
	}
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->HasBegunPlay())
		{
			Component->EndPlay(EndPlayReason);
		}
	}
	RegisterAllActorTickFunctions(false, true);
}

void AActor::RouteEndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (bActorInitialized)
	{
		if (ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay)
		{
			EndPlay(EndPlayReason);
		}
		UninitializeComponents();
	}
	RegisterAllActorTickFunctions(false, true);
}

void AActor::Destroyed()
{
	RouteEndPlay(EEndPlayReason::Destroyed);
	OnDestroyed.Broadcast(this);
}

bool AActor::Destroy(bool bNetForce, bool bShouldModifyLevel)
{
	if (IsActorBeingDestroyed())
	{
		return true;
	}
	if (IsActorBeginningPlay())
	{
		bActorWantsDestroyDuringBeginPlay = true;
		return true;
	}
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		MarkAsGarbage();
		return true;
	}
	return World->DestroyActor(this, bNetForce, bShouldModifyLevel);
}

void AActor::K2_DestroyActor()
{
	Destroy();
}

void AActor::LifeSpanExpired()
{
	Destroy();
}

void AActor::SetLifeSpan(float InLifespan)
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		InitialLifeSpan = InLifespan;
		return;
	}
	InitialLifeSpan = InLifespan;
	if (InLifespan > 0.f)
	{
		World->GetTimerManager().SetTimer(TimerHandle_LifeSpanExpired, this, &AActor::LifeSpanExpired, InLifespan);
	}
	else
	{
		World->GetTimerManager().ClearTimer(TimerHandle_LifeSpanExpired);
	}
}

float AActor::GetLifeSpan() const
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return InitialLifeSpan;
	}
	const float Remaining = World->GetTimerManager().GetTimerRemaining(TimerHandle_LifeSpanExpired);
	return Remaining < 0.f ? 0.f : Remaining;
}

void AActor::BeginDestroy()
{
	PrimaryActorTick.UnRegisterTickFunction();
	if (Owner != nullptr && !Owner->HasAnyFlags(RF_BeginDestroyed))
	{
		Owner->Children.Remove(this);
	}
	for (AActor* Child : Children)
	{
		if (Child != nullptr && !Child->HasAnyFlags(RF_BeginDestroyed) && Child->Owner.Get() == this)
		{
			Child->Owner = nullptr;
		}
	}
	Children.Empty();
	Super::BeginDestroy();
}

// Ticking --------------------------------------------------------------------------------------------

void AActor::RegisterActorTickFunctions(bool bRegister)
{
	if (bRegister)
	{
		if (PrimaryActorTick.bCanEverTick && !PrimaryActorTick.IsTickFunctionRegistered())
		{
			PrimaryActorTick.Target = this;
			PrimaryActorTick.SetTickFunctionEnable(PrimaryActorTick.bStartWithTickEnabled || PrimaryActorTick.IsTickFunctionEnabled());
			PrimaryActorTick.RegisterTickFunction(GetLevel());
		}
	}
	else
	{
		PrimaryActorTick.UnRegisterTickFunction();
	}
}

void AActor::RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents)
{
	RegisterActorTickFunctions(bRegister);
	if (bDoComponents)
	{
		for (UActorComponent* Component : OwnedComponentsInOrder)
		{
			if (IsValid(Component))
			{
				Component->RegisterAllComponentTickFunctions(bRegister);
			}
		}
	}
}

void AActor::SetActorTickEnabled(bool bEnabled)
{
	if (PrimaryActorTick.bCanEverTick || !bEnabled)
	{
		PrimaryActorTick.SetTickFunctionEnable(bEnabled);
	}
}

bool AActor::IsActorTickEnabled() const
{
	return PrimaryActorTick.bCanEverTick && PrimaryActorTick.IsTickFunctionEnabled();
}

void AActor::SetActorTickInterval(float TickInterval)
{
	PrimaryActorTick.TickInterval = TickInterval;
}

void AActor::SetTickGroup(ETickingGroup NewTickGroup)
{
	PrimaryActorTick.SetTickGroup(NewTickGroup);
}

void AActor::SetTickableWhenPaused(bool bTickableWhenPaused)
{
	PrimaryActorTick.bTickEvenWhenPaused = bTickableWhenPaused;
}

void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrimaryActorTick.bCanEverTick && PrerequisiteActor && PrerequisiteActor != this && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrimaryActorTick.bCanEverTick && PrerequisiteComponent && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

void AActor::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	if (PrerequisiteActor)
	{
		PrimaryActorTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void AActor::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrerequisiteComponent)
	{
		PrimaryActorTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

// World --------------------------------------------------------------------------------------------------

ULevel* AActor::GetLevel() const
{
	return GetTypedOuter<ULevel>();
}

UWorld* AActor::GetWorld() const
{
	if (ULevel* Level = GetLevel())
	{
		return Level->OwningWorld;
	}
	return nullptr;
}

FTimerManager& AActor::GetWorldTimerManager() const
{
	UWorld* World = GetWorld();
	check(World != nullptr);
	return World->GetTimerManager();
}

UGameInstance* AActor::GetGameInstance() const
{
	UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

ENetMode AActor::GetNetMode() const
{
	UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

float AActor::GetGameTimeSinceCreation() const
{
	UWorld* World = GetWorld();
	return World ? static_cast<float>(World->GetTimeSeconds() - CreationTime) : 0.f;
}

// Ownership ----------------------------------------------------------------------------------------------

void AActor::SetOwner(AActor* NewOwner)
{
	if (Owner.Get() == NewOwner)
	{
		return;
	}
	// Refuse an owner chain that would loop back here.
	for (AActor* Test = NewOwner; Test != nullptr; Test = Test->Owner)
	{
		if (Test == this)
		{
			UE_LOG(LogActor, Warning, TEXT("SetOwner: %s cannot own itself through %s"), *GetName(), *NewOwner->GetName());
			return;
		}
	}
	if (Owner != nullptr)
	{
		Owner->Children.Remove(this);
	}
	Owner = NewOwner;
	if (NewOwner != nullptr)
	{
		NewOwner->Children.AddUnique(this);
	}
}

bool AActor::IsOwnedBy(const AActor* TestOwner) const
{
	// SetOwner refuses a loop, but a server's replicated owners may make one: the walk ends.
	int32 Guard = 0;
	for (const AActor* Arg = this; Arg != nullptr && Guard++ < 1000; Arg = Arg->Owner)
	{
		if (Arg == TestOwner)
		{
			return true;
		}
	}
	return false;
}

AController* AActor::GetInstigatorController() const
{
	return UE::Engine::Private::GetPawnController(Instigator);
}

// Input ------------------------------------------------------------------------------------------

void AActor::EnableInput(APlayerController* PlayerController)
{
	if (PlayerController == nullptr)
	{
		return;
	}
	if (InputComponent == nullptr)
	{
		static const FName Name(TEXT("InputComponent0"));
		InputComponent = NewObject<UInputComponent>(this, UInputSettings::GetDefaultInputComponentClass(), Name);
		InputComponent->bBlockInput = bBlockInput;
		InputComponent->RegisterComponent();
	}
	// Once on the stack, on top of what was pushed before.
	PlayerController->PopInputComponent(InputComponent);
	PlayerController->PushInputComponent(InputComponent);
}

void AActor::SwitchOwnInput(APlayerController* PlayerController, const AController* Own, bool bEnable)
{
	if (PlayerController != nullptr && PlayerController != Own)
	{
		UE_LOG(LogEngine, Warning, TEXT("%s's input is switched only by its own controller"), *GetName());
		return;
	}
	bInputEnabled = bEnable;
}

void AActor::DisableInput(APlayerController* PlayerController)
{
	if (InputComponent == nullptr)
	{
		return;
	}
	if (PlayerController != nullptr)
	{
		PlayerController->PopInputComponent(InputComponent);
		return;
	}
	if (UWorld* World = GetWorld())
	{
		for (const TWeakObjectPtr<AActor>& Weak : World->GetPlayerControllerActors())
		{
			if (APlayerController* Each = Cast<APlayerController>(Weak.Get()))
			{
				Each->PopInputComponent(InputComponent);
			}
		}
	}
}

void AActor::SetInstigator(APawn* InInstigator)
{
	Instigator = InInstigator;
}

bool AActor::ActorHasTag(FName Tag) const
{
	return Tag != NAME_None && Tags.Contains(Tag);
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
	if (bHidden != bNewHidden)
	{
		bHidden = bNewHidden;
		for (UActorComponent* Component : OwnedComponentsInOrder)
		{
			if (IsValid(Component))
			{
				Component->MarkRenderStateDirty();
			}
		}
	}
}

void AActor::SetActorEnableCollision(bool bNewActorEnableCollision)
{
	bActorEnableCollision = bNewActorEnableCollision;
}

// Transform ------------------------------------------------------------------------------------------------

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	if (NewRootComponent == nullptr || NewRootComponent->GetOwner() == this)
	{
		RootComponent = NewRootComponent;
		return true;
	}
	UE_LOG(LogActor, Warning, TEXT("SetRootComponent: %s belongs to another actor than %s"), *NewRootComponent->GetName(), *GetName());
	return false;
}

FTransform AActor::GetActorTransform() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

const FTransform& AActor::ActorToWorld() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorLocation() const
{
	return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
	return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
	return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
	return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FVector AActor::GetActorRelativeScale3D() const
{
	return RootComponent ? RootComponent->GetRelativeScale3D() : FVector::OneVector;
}

FVector AActor::GetActorForwardVector() const
{
	return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
	return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
	return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

FVector AActor::GetVelocity() const
{
	return RootComponent ? RootComponent->GetComponentVelocity() : FVector::ZeroVector;
}

void AActor::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetActorLocation();
	OutRotation = GetActorRotation();
}

bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	const FVector Delta = NewLocation - GetActorLocation();
	return RootComponent->MoveComponent(Delta, GetActorQuat(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorRotation(FRotator NewRotation, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	return RootComponent->MoveComponent(FVector::ZeroVector, NewRotation, false, nullptr, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	return RootComponent->MoveComponent(FVector::ZeroVector, NewRotation, false, nullptr, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	return SetActorLocationAndRotation(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

bool AActor::SetActorLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	const FVector Delta = NewLocation - GetActorLocation();
	return RootComponent->MoveComponent(Delta, NewRotation, bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	const FVector OldScale = RootComponent->GetRelativeScale3D();
	if (!SetActorLocationAndRotation(NewTransform.GetTranslation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport))
	{
		return false;
	}
	RootComponent->SetWorldScale3D(NewTransform.GetScale3D());
	return RootComponent->GetRelativeScale3D() != OldScale || RootComponent->GetComponentScale().Equals(NewTransform.GetScale3D());
}

void AActor::SetActorScale3D(FVector NewScale3D)
{
	if (RootComponent != nullptr)
	{
		RootComponent->SetWorldScale3D(NewScale3D);
	}
}

void AActor::SetActorRelativeLocation(FVector NewRelativeLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->SetRelativeLocation(NewRelativeLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::SetActorRelativeRotation(FRotator NewRelativeRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->SetRelativeRotation(NewRelativeRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::SetActorRelativeScale3D(FVector NewRelativeScale)
{
	if (RootComponent != nullptr)
	{
		RootComponent->SetRelativeScale3D(NewRelativeScale);
	}
}

void AActor::SetActorRelativeTransform(const FTransform& NewRelativeTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->SetRelativeTransform(NewRelativeTransform, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddWorldRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddWorldRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorWorldTransform(const FTransform& DeltaTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddWorldTransform(DeltaTransform, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddLocalOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddLocalRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddLocalRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
	}
}

void AActor::AddActorLocalTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent != nullptr)
	{
		RootComponent->AddLocalTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
	}
}

bool AActor::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	FVector NewLocation = DestLocation;
	UWorld* World = GetWorld();
	if (!bNoCheck && World != nullptr && !World->FindTeleportSpot(this, NewLocation, DestRotation))
	{
		return false;
	}
	if (bIsATest)
	{
		return true;
	}
	return SetActorLocationAndRotation(NewLocation, DestRotation, false, nullptr, ETeleportType::TeleportPhysics);
}

float AActor::GetDistanceTo(const AActor* OtherActor) const
{
	return OtherActor ? static_cast<float>(FVector::Dist(GetActorLocation(), OtherActor->GetActorLocation())) : 0.f;
}

float AActor::GetSquaredDistanceTo(const AActor* OtherActor) const
{
	return OtherActor ? static_cast<float>(FVector::DistSquared(GetActorLocation(), OtherActor->GetActorLocation())) : 0.f;
}

float AActor::GetHorizontalDistanceTo(const AActor* OtherActor) const
{
	return OtherActor ? static_cast<float>(FVector::DistXY(GetActorLocation(), OtherActor->GetActorLocation())) : 0.f;
}

float AActor::GetDotProductTo(const AActor* OtherActor) const
{
	if (OtherActor == nullptr)
	{
		return -2.f;
	}
	const FVector Dir = (OtherActor->GetActorLocation() - GetActorLocation()).GetSafeNormal();
	return static_cast<float>(FVector::DotProduct(Dir, GetActorForwardVector()));
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent, bool bIncludeFromChildActors) const
{
	FBox Box(ForceInit);
	TArray<const AActor*> Actors;
	Actors.Add(this);
	if (bIncludeFromChildActors)
	{
		TArray<AActor*> Attached;
		GetAttachedActors(Attached, true, true);
		for (AActor* Child : Attached)
		{
			Actors.Add(Child);
		}
	}
	for (const AActor* Actor : Actors)
	{
		for (UActorComponent* Component : Actor->OwnedComponentsInOrder)
		{
			// The bounds of registered primitives (only colliding ones when asked).
			const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
			if (Primitive != nullptr && Primitive->IsRegistered() && (!bOnlyCollidingComponents || Primitive->IsCollisionEnabled()))
			{
				Box += Primitive->Bounds.GetBox();
			}
		}
	}
	if (Box.IsValid)
	{
		Box.GetCenterAndExtents(Origin, BoxExtent);
	}
	else
	{
		Origin = GetActorLocation();
		BoxExtent = FVector::ZeroVector;
	}
}

// Attachment -----------------------------------------------------------------------------------------------

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (RootComponent == nullptr || Parent == nullptr)
	{
		return false;
	}
	return RootComponent->AttachToComponent(Parent, AttachmentRules, SocketName);
}

bool AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	if (ParentActor == nullptr || ParentActor == this || ParentActor->GetRootComponent() == nullptr)
	{
		return false;
	}
	return AttachToComponent(ParentActor->GetRootComponent(), AttachmentRules, SocketName);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& DetachmentRules)
{
	if (RootComponent != nullptr)
	{
		RootComponent->DetachFromComponent(DetachmentRules);
	}
}

AActor* AActor::GetAttachParentActor() const
{
	return (RootComponent && RootComponent->GetAttachParent()) ? RootComponent->GetAttachParent()->GetOwner() : nullptr;
}

FName AActor::GetAttachParentSocketName() const
{
	return RootComponent ? RootComponent->GetAttachSocketName() : NAME_None;
}

void AActor::GetAttachedActors(TArray<AActor*>& OutActors, bool bResetArray, bool bRecursivelyIncludeAttachedActors) const
{
	if (bResetArray)
	{
		OutActors.Reset();
	}
	// An actor may hang under several components of another: each is listed once.
	std::unordered_set<const AActor*> Listed(OutActors.begin(), OutActors.end());
	TArray<const AActor*> Pending;
	Pending.Add(this);
	while (Pending.Num() > 0)
	{
		const AActor* Current = Pending.Pop();
		for (UActorComponent* Component : Current->OwnedComponentsInOrder)
		{
			USceneComponent* Scene = Cast<USceneComponent>(Component);
			if (Scene == nullptr)
			{
				continue;
			}
			for (USceneComponent* Child : Scene->GetAttachChildren())
			{
				AActor* ChildOwner = Child ? Child->GetOwner() : nullptr;
				if (ChildOwner != nullptr && ChildOwner != Current && ChildOwner != this && Listed.insert(ChildOwner).second)
				{
					OutActors.Add(ChildOwner);
					if (bRecursivelyIncludeAttachedActors)
					{
						Pending.Add(ChildOwner);
					}
				}
			}
		}
	}
}

bool AActor::IsAttachedTo(const AActor* Other) const
{
	return (RootComponent && Other && Other->RootComponent) ? RootComponent->IsAttachedTo(Other->RootComponent) : false;
}

// Components ---------------------------------------------------------------------------------------------------

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	if (Component == nullptr || OwnedComponents.Contains(Component))
	{
		return;
	}
	OwnedComponents.Add(Component);
	OwnedComponentsInOrder.Add(Component);
	DropReplacedComponents(Component);
}

void AActor::DropReplacedComponents(UActorComponent* Replacement)
{
	// A component made under a name already in use pushes the old one aside as garbage; the old
	// one leaves the actor now so nothing points at it once garbage is collected.
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Old : Components)
	{
		if (Old == nullptr || Old == Replacement || !Old->IsGarbage() || Old->IsBeingDestroyed() || Old->GetOuter() != Replacement->GetOuter())
		{
			continue;
		}
		const bool bWasInstance = InstanceComponents.Contains(Old);
		if (InputComponent != nullptr && static_cast<UActorComponent*>(InputComponent) == Old)
		{
			InputComponent = Cast<UInputComponent>(Replacement);
		}
		USceneComponent* OldScene = Cast<USceneComponent>(Old);
		USceneComponent* NewScene = Cast<USceneComponent>(Replacement);
		if (OldScene != nullptr && NewScene != nullptr)
		{
			// The replacement takes the old one's place in the attachment tree and as root.
			const bool bWasRoot = RootComponent.Get() == OldScene;
			const TArray<USceneComponent*> Children = OldScene->GetAttachChildren();
			for (USceneComponent* Child : Children)
			{
				if (Child != nullptr && Child != NewScene && !Child->AttachToComponent(NewScene, FAttachmentTransformRules::KeepRelativeTransform, Child->GetAttachSocketName()))
				{
					Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
				}
			}
			USceneComponent* Parent = OldScene->GetAttachParent();
			const FName Socket = OldScene->GetAttachSocketName();
			OldScene->DestroyComponent(false);
			if (Parent != nullptr && Parent != NewScene && !Parent->IsGarbage())
			{
				NewScene->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform, Socket);
			}
			if (bWasRoot && NewScene->GetAttachParent() == nullptr)
			{
				SetRootComponent(NewScene);
			}
		}
		else
		{
			// Without a scene replacement the old one's children move to its parent (or the first
			// becomes the root).
			Old->DestroyComponent(true);
		}
		if (bWasInstance)
		{
			AddInstanceComponent(Replacement);
		}
	}
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	if (Component == nullptr)
	{
		return;
	}
	OwnedComponents.Remove(Component);
	OwnedComponentsInOrder.Remove(Component);
	InstanceComponents.Remove(Component);
	if (RootComponent.Get() == Component)
	{
		RootComponent = nullptr;
	}
}

void AActor::AddInstanceComponent(UActorComponent* Component)
{
	if (Component != nullptr)
	{
		Component->CreationMethod = EComponentCreationMethod::Instance;
		InstanceComponents.AddUnique(Component);
	}
}

void AActor::RemoveInstanceComponent(UActorComponent* Component)
{
	InstanceComponents.Remove(Component);
}

void AActor::ClearInstanceComponents(bool bDestroyComponents)
{
	const TArray<UActorComponent*> Components = InstanceComponents;
	InstanceComponents.Empty();
	if (bDestroyComponents)
	{
		for (UActorComponent* Component : Components)
		{
			if (IsValid(Component))
			{
				Component->DestroyComponent();
			}
		}
	}
}

void AActor::GetComponents(TArray<UActorComponent*>& OutComponents, bool bIncludeFromChildActors) const
{
	(void)bIncludeFromChildActors;
	OutComponents.Reset();
	for (UActorComponent* Component : OwnedComponentsInOrder)
	{
		if (IsValid(Component))
		{
			OutComponents.Add(Component);
		}
	}
}

TArray<UActorComponent*> AActor::GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const
{
	TArray<UActorComponent*> Result;
	for (UActorComponent* Component : OwnedComponentsInOrder)
	{
		if (IsValid(Component) && ComponentClass.Get() && Component->IsA(ComponentClass.Get()))
		{
			Result.Add(Component);
		}
	}
	return Result;
}

TArray<UActorComponent*> AActor::GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const
{
	TArray<UActorComponent*> Result;
	for (UActorComponent* Component : GetComponentsByClass(ComponentClass))
	{
		if (Component->ComponentHasTag(Tag))
		{
			Result.Add(Component);
		}
	}
	return Result;
}

UActorComponent* AActor::FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const
{
	if (ComponentClass.Get() == nullptr)
	{
		return nullptr;
	}
	for (UActorComponent* Component : OwnedComponentsInOrder)
	{
		if (IsValid(Component) && Component->IsA(ComponentClass.Get()))
		{
			return Component;
		}
	}
	return nullptr;
}

UActorComponent* AActor::FindComponentByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const
{
	for (UActorComponent* Component : GetComponentsByClass(ComponentClass))
	{
		if (Component->ComponentHasTag(Tag))
		{
			return Component;
		}
	}
	return nullptr;
}

void AActor::RegisterAllComponents()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Parents first, so that children attach under registered parents.
	if (RootComponent != nullptr && RootComponent->bAutoRegister && !RootComponent->IsRegistered())
	{
		RootComponent->RegisterComponentWithWorld(World);
	}
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->bAutoRegister && !Component->IsRegistered())
		{
			Component->RegisterComponentWithWorld(World);
		}
	}
	bHasRegisteredAllComponents = true;
	PostRegisterAllComponents();
}

void AActor::UnregisterAllComponents(bool bForReregister)
{
	(void)bForReregister;
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->IsRegistered())
		{
			Component->UnregisterComponent();
		}
	}
	bHasRegisteredAllComponents = false;
	PostUnregisterAllComponents();
}

void AActor::ReregisterAllComponents()
{
	UnregisterAllComponents(true);
	RegisterAllComponents();
}

void AActor::PostRegisterAllComponents()
{
}

void AActor::PostUnregisterAllComponents()
{
}

void AActor::InitializeComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->IsRegistered())
		{
			if (Component->bAutoActivate && !Component->IsActive())
			{
				Component->Activate(true);
			}
			if (Component->bWantsInitializeComponent && !Component->HasBeenInitialized())
			{
				Component->InitializeComponent();
			}
		}
	}
}

void AActor::UninitializeComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponentsInOrder;
	for (UActorComponent* Component : Components)
	{
		if (IsValid(Component) && Component->HasBeenInitialized())
		{
			Component->UninitializeComponent();
		}
	}
}

// Overlaps -----------------------------------------------------------------------------------------------------

void AActor::NotifyActorBeginOverlap(AActor* OtherActor)
{
	(void)OtherActor;
}

void AActor::NotifyActorEndOverlap(AActor* OtherActor)
{
	(void)OtherActor;
}

// Network --------------------------------------------------------------------------------------------------------

void AActor::SetReplicates(bool bInReplicates)
{
	if (bReplicates == bInReplicates)
	{
		return;
	}
	bReplicates = bInReplicates;
	if (Role == ROLE_Authority)
	{
		RemoteRole = bInReplicates ? ROLE_SimulatedProxy : ROLE_None;
	}
}

void AActor::SetNetDormancy(ENetDormancy NewDormancy)
{
	const bool bWasDormant = IsNetDormant();
	NetDormancy = NewDormancy;
	UWorld* World = GetWorld();
	UNetDriver* Driver = World != nullptr ? World->GetNetDriver() : nullptr;
	if (bWasDormant && !IsNetDormant() && Driver != nullptr)
	{
		Driver->FlushActorDormancy(this);
	}
}

void AActor::FlushNetDormancy()
{
	UWorld* World = IsNetDormant() ? GetWorld() : nullptr;
	if (UNetDriver* Driver = World != nullptr ? World->GetNetDriver() : nullptr)
	{
		Driver->FlushActorDormancy(this);
	}
}

void AActor::ForceNetUpdate()
{
	bForceNetUpdate = true;
	FlushNetDormancy();
}

void AActor::SetReplicateMovement(bool bInReplicateMovement)
{
	bReplicateMovement = bInReplicateMovement;
}

void AActor::SetAutonomousProxy(bool bInAutonomousProxy, bool bAllowForcePropertyCompare)
{
	(void)bAllowForcePropertyCompare;
	if (bReplicates)
	{
		RemoteRole = bInAutonomousProxy ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
	}
}

void AActor::ExchangeNetRoles(bool bRemoteOwner)
{
	if (bRemoteOwner)
	{
		const ENetRole Temp = Role;
		Role = RemoteRole;
		RemoteRole = Temp;
	}
}

const AActor* AActor::GetNetOwner() const
{
	const AActor* Top = this;
	int32 Guard = 0;
	while (Top->Owner != nullptr && Guard++ < 1000)
	{
		Top = Top->Owner;
	}
	return Top;
}

UNetConnection* AActor::GetNetConnection() const
{
	// The owners' connection; a loop of owners (a server's replicated owners may make one) has none.
	static thread_local int32 Depth = 0;
	if (Owner == nullptr || Owner == this || Depth >= 1000)
	{
		return nullptr;
	}
	TGuardValue<int32> Deeper(Depth, Depth + 1);
	return Owner->GetNetConnection();
}

UPlayer* AActor::GetNetOwningPlayer()
{
	return reinterpret_cast<UPlayer*>(GetNetConnection());
}

int32 AActor::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	(void)Stack;
	UWorld* World = GetWorld();
	if (Function == nullptr || World == nullptr || !Function->HasAnyFunctionFlags(FUNC_Net))
	{
		return FunctionCallspace::Local;
	}
	const ENetMode NetMode = World->GetNetMode();
	if (NetMode == NM_Standalone)
	{
		// Without a network every remote call runs once, here.
		return FunctionCallspace::Local;
	}
	const bool bAuthority = GetLocalRole() == ROLE_Authority;
	if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
	{
		if (bAuthority)
		{
			return GetIsReplicated() ? (FunctionCallspace::Local | FunctionCallspace::Remote) : FunctionCallspace::Local;
		}
		// A client's multicast stays on that client.
		return FunctionCallspace::Local;
	}
	if (Function->HasAnyFunctionFlags(FUNC_NetServer))
	{
		return bAuthority ? FunctionCallspace::Local : FunctionCallspace::Remote;
	}
	if (Function->HasAnyFunctionFlags(FUNC_NetClient))
	{
		if (!bAuthority)
		{
			return FunctionCallspace::Local;
		}
		// The server sends to the owning client; an actor of a local player runs it here.
		if (GetNetConnection() != nullptr)
		{
			return FunctionCallspace::Remote;
		}
		return NetMode == NM_DedicatedServer ? FunctionCallspace::Absorbed : FunctionCallspace::Local;
	}
	return FunctionCallspace::Local;
}

bool AActor::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	(void)OutParms;
	(void)Stack;
	UWorld* World = GetWorld();
	UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
	if (Driver == nullptr)
	{
		return false;
	}
	Driver->ProcessRemoteFunction(this, Function, Parms, nullptr);
	return true;
}

void AActor::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
	(void)ChangedPropertyTracker;
}

bool AActor::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	bool bWroteSomething = false;
	if (Channel == nullptr || Bunch == nullptr || RepFlags == nullptr)
	{
		return false;
	}
	for (UActorComponent* Component : OwnedComponentsInOrder)
	{
		// Most components do not replicate: their flag is read before the object's liveness is
		// looked up.
		if (Component != nullptr && Component->GetIsReplicated() && IsValid(Component))
		{
			bWroteSomething |= Channel->ReplicateSubobject(Component, *Bunch, *RepFlags);
			bWroteSomething |= Component->ReplicateSubobjects(Channel, Bunch, RepFlags);
		}
	}
	return bWroteSomething;
}

void AActor::PostNetInit()
{
	bAwaitingNetInit = false;
	UWorld* World = GetWorld();
	if (World != nullptr && World->HasBegunPlay() && !HasActorBegunPlay())
	{
		DispatchBeginPlay();
	}
}

void AActor::OnRep_ReplicatedMovement()
{
}

void AActor::OnRep_AttachmentReplication()
{
	USceneComponent* Root = GetRootComponent();
	if (Root == nullptr)
	{
		return;
	}
	AActor* Parent = AttachmentReplication.AttachParent;
	USceneComponent* ParentComponent = AttachmentReplication.AttachComponent;
	if (ParentComponent == nullptr && Parent != nullptr)
	{
		ParentComponent = Parent->GetRootComponent();
	}
	if (ParentComponent != nullptr)
	{
		Root->AttachToComponent(ParentComponent, FAttachmentTransformRules::KeepRelativeTransform, AttachmentReplication.AttachSocket);
		Root->SetRelativeLocationAndRotation(AttachmentReplication.LocationOffset, AttachmentReplication.RotationOffset);
		Root->SetRelativeScale3D(AttachmentReplication.RelativeScale3D);
	}
	else if (Root->GetAttachParent() != nullptr)
	{
		Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
}

bool AActor::IsNetRelevantFor(const AActor* RealViewer, const AActor* ViewTarget, const FVector& SrcLocation) const
{
	(void)SrcLocation;
	if (bAlwaysRelevant)
	{
		return true;
	}
	// Controllers and other owner-only actors go to their owner's connection only.
	if (bOnlyRelevantToOwner)
	{
		const AActor* NetOwner = GetNetOwner();
		return RealViewer != nullptr && (NetOwner == RealViewer || NetOwner == ViewTarget);
	}
	if (bNetUseOwnerRelevancy && Owner != nullptr && Owner != this)
	{
		return Owner->IsNetRelevantFor(RealViewer, ViewTarget, SrcLocation);
	}
	// Distance does not limit relevancy: every other actor is relevant everywhere.
	return true;
}
