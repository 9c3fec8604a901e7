// Actor components: registration, activation, ticking and destruction.
#include "Components/ActorComponent.h"

#include "Engine/Level.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"

UActorComponent::UActorComponent()
	: bAutoActivate(false)
	, bAutoRegister(true)
	, bWantsInitializeComponent(false)
	, bIsEditorOnly(false)
	, bReplicates(false)
	, bIsActive(false)
	, bRegistered(false)
	, bHasBegunPlay(false)
	, bIsBeingDestroyed(false)
	, bHasBeenInitialized(false)
	, bPhysicsStateCreated(false)
	, bRenderStateDirty(false)
{
	PrimaryComponentTick.TickGroup = TG_DuringPhysics;
	PrimaryComponentTick.EndTickGroup = TG_DuringPhysics;
	// Takes effect only together with bCanEverTick, which is off by default; a subclass that wants
	// TickComponent called has to turn that on.
	PrimaryComponentTick.bStartWithTickEnabled = true;
	PrimaryComponentTick.bCanEverTick = false;
}

UActorComponent::UActorComponent(const FObjectInitializer& ObjectInitializer) : UActorComponent()
{
	(void)ObjectInitializer;
}

void UActorComponent::PostInitProperties()
{
	Super::PostInitProperties();
	PrimaryComponentTick.Target = this;
	if (AActor* Owner = GetOwner())
	{
		Owner->AddOwnedComponent(this);
		// Default subobjects, templates and components of a class default object keep their
		// creation method; the others were made for one particular actor and are marked as such.
		if (!HasAnyFlags(RF_DefaultSubObject | RF_ClassDefaultObject | RF_ArchetypeObject) && !Owner->HasAnyFlags(RF_ClassDefaultObject))
		{
			CreationMethod = EComponentCreationMethod::Instance;
		}
	}
}

void UActorComponent::PostRename(UObject* OldOuter, const FName OldName)
{
	Super::PostRename(OldOuter, OldName);
	// The cached owner is the old one if it was ever looked up. Otherwise the old outers are
	// searched for the nearest actor, the same way GetOwner searches the new ones.
	AActor* OldOwner = OwnerPrivate;
	for (UObject* Outer = OldOuter; OldOwner == nullptr && Outer != nullptr; Outer = Outer->GetOuter())
	{
		OldOwner = dynamic_cast<AActor*>(Outer);
	}
	// Cleared before GetOwner is called, which would otherwise return the cached old owner without
	// looking at the new outers.
	OwnerPrivate = nullptr;
	AActor* NewOwner = GetOwner();
	// A change of name, or a move between outers of the same actor, leaves the owner's component
	// list as it is.
	if (OldOwner == NewOwner)
	{
		return;
	}
	if (OldOwner != nullptr)
	{
		OldOwner->RemoveOwnedComponent(this);
	}
	if (NewOwner != nullptr)
	{
		NewOwner->AddOwnedComponent(this);
	}
}

AActor* UActorComponent::GetOwner() const
{
	// The nearest actor among the outers is cached on first use. A failed search is not cached and
	// runs again on the next call.
	if (OwnerPrivate == nullptr)
	{
		for (UObject* Outer = GetOuter(); Outer != nullptr; Outer = Outer->GetOuter())
		{
			if (AActor* Actor = dynamic_cast<AActor*>(Outer))
			{
				OwnerPrivate = Actor;
				break;
			}
		}
	}
	return OwnerPrivate;
}

UWorld* UActorComponent::GetWorld() const
{
	// Set only between registration and unregistration; outside that time the world comes from the
	// owner, or from the base class when there is none.
	if (WorldPrivate != nullptr)
	{
		return WorldPrivate;
	}
	AActor* Owner = GetOwner();
	return Owner ? Owner->GetWorld() : Super::GetWorld();
}

ENetMode UActorComponent::GetNetMode() const
{
	UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

ENetRole UActorComponent::GetOwnerRole() const
{
	AActor* Owner = GetOwner();
	return Owner ? Owner->GetLocalRole() : ROLE_None;
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
	// NAME_None never matches, even if the list contains it.
	return Tag != NAME_None && ComponentTags.Contains(Tag);
}

FTimerManager& UActorComponent::GetWorldTimerManager() const
{
	UWorld* World = GetWorld();
	check(World != nullptr);
	return World->GetTimerManager();
}

// Activation ----------------------------------------------------------------------------------------

bool UActorComponent::ShouldActivate() const
{
	return !bIsActive;
}

void UActorComponent::Activate(bool bReset)
{
	// With bReset an active component goes through activation again, so listeners can hear
	// OnComponentActivated twice with no deactivation in between.
	if (bReset || ShouldActivate())
	{
		bIsActive = true;
		SetComponentTickEnabled(true);
		OnComponentActivated.Broadcast(this, bReset);
	}
}

void UActorComponent::Deactivate()
{
	// Deactivating an inactive component does nothing and sends no event.
	if (bIsActive)
	{
		bIsActive = false;
		SetComponentTickEnabled(false);
		OnComponentDeactivated.Broadcast(this);
	}
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
	if (bNewActive)
	{
		Activate(bReset);
	}
	else
	{
		Deactivate();
	}
}

void UActorComponent::ToggleActive()
{
	SetActive(!bIsActive);
}

void UActorComponent::SetAutoActivate(bool bNewAutoActivate)
{
	// ExecuteRegisterEvents reads the flag during registration. Afterwards a new value is ignored,
	// and SetActive is the way to change the state.
	if (!bRegistered)
	{
		bAutoActivate = bNewAutoActivate;
	}
}

// Registration ------------------------------------------------------------------------------------------

void UActorComponent::RegisterComponent()
{
	AActor* Owner = GetOwner();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	if (World == nullptr)
	{
		UE_LOG(LogActor, Warning, TEXT("RegisterComponent: %s has no owner in a world"), *GetName());
		return;
	}
	RegisterComponentWithWorld(World);
}

void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
	// A repeated call does nothing, and a component that is garbage or being destroyed is turned
	// away before any state changes.
	if (bRegistered || InWorld == nullptr || IsGarbage() || bIsBeingDestroyed)
	{
		return;
	}
	AActor* Owner = GetOwner();
	if (Owner != nullptr && Owner->IsActorBeingDestroyed())
	{
		return;
	}
	// World and flag are set before the register events, so OnRegister and the activation
	// listeners already see a registered component with its world.
	WorldPrivate = InWorld;
	bRegistered = true;
	ExecuteRegisterEvents();

	if (Owner != nullptr)
	{
		// Components made after their actor initialised catch up with it.
		if (Owner->IsActorInitialized() && !bHasBeenInitialized && bWantsInitializeComponent)
		{
			InitializeComponent();
		}
		if (Owner->HasActorBegunPlay() || Owner->IsActorBeginningPlay())
		{
			// Tested again for an actor that is in play but does not report itself initialised.
			// InitializeComponent has to come before BeginPlay.
			if (!bHasBeenInitialized && bWantsInitializeComponent)
			{
				InitializeComponent();
			}
			if (!bHasBegunPlay)
			{
				BeginPlay();
			}
		}
	}
}

void UActorComponent::ExecuteRegisterEvents()
{
	OnRegister();
	if (ShouldCreatePhysicsState() && !bPhysicsStateCreated)
	{
		OnCreatePhysicsState();
	}
	// Activation comes last, so listeners of OnComponentActivated run after OnRegister and the
	// creation of physics state. Passing true skips the ShouldActivate test.
	if (bAutoActivate && !bIsActive)
	{
		Activate(true);
	}
}

void UActorComponent::ExecuteUnregisterEvents()
{
	// Reverse order of ExecuteRegisterEvents: physics state goes before OnUnregister is called.
	if (bPhysicsStateCreated)
	{
		OnDestroyPhysicsState();
	}
	OnUnregister();
}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	// Ticking stops before anything is taken apart. The flag and the world are cleared last, so
	// the unregister events can still use both.
	RegisterAllComponentTickFunctions(false);
	ExecuteUnregisterEvents();
	bRegistered = false;
	WorldPrivate = nullptr;
}

void UActorComponent::ReregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	// Saved first, because UnregisterComponent sets WorldPrivate to null.
	UWorld* World = WorldPrivate;
	UnregisterComponent();
	RegisterComponentWithWorld(World);
}

void UActorComponent::OnRegister()
{
}

void UActorComponent::OnUnregister()
{
}

void UActorComponent::InitializeComponent()
{
	// Overrides need to reach this line: without the flag, registration may initialise the
	// component a second time, and DestroyComponent skips UninitializeComponent.
	bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
	bHasBeenInitialized = false;
}

void UActorComponent::OnComponentCreated()
{
}

void UActorComponent::BeginPlay()
{
	bHasBegunPlay = true;
	// Tick functions are registered when play begins and not by RegisterComponentWithWorld, so an
	// override that leaves out the base call also leaves out this step.
	RegisterAllComponentTickFunctions(true);
}

void UActorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	(void)EndPlayReason;
	RegisterAllComponentTickFunctions(false);
	if (UWorld* World = GetWorld())
	{
		// Pending latent actions and timers would otherwise still call this object after its play
		// has ended.
		World->GetLatentActionManager().RemoveActionsForObject(this);
		World->GetTimerManager().ClearAllTimersForObject(this);
	}
	bHasBegunPlay = false;
}

// Ticking ------------------------------------------------------------------------------------------------

void UActorComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	(void)DeltaTime;
	(void)TickType;
	(void)ThisTickFunction;
}

void UActorComponent::RegisterComponentTickFunctions(bool bRegister)
{
	if (bRegister)
	{
		if (PrimaryComponentTick.bCanEverTick && !PrimaryComponentTick.IsTickFunctionRegistered())
		{
			// A component of the world itself (no actor) ticks in the world's level.
			AActor* Owner = GetOwner();
			UWorld* World = GetWorld();
			ULevel* Level = Owner ? Owner->GetLevel() : (World ? World->GetCurrentLevel() : nullptr);
			PrimaryComponentTick.Target = this;
			// Either flag is enough: a component activated before this point ticks even if
			// bStartWithTickEnabled is false.
			PrimaryComponentTick.SetTickFunctionEnable(PrimaryComponentTick.bStartWithTickEnabled || PrimaryComponentTick.IsTickFunctionEnabled());
			PrimaryComponentTick.RegisterTickFunction(Level);
		}
	}
	else
	{
		PrimaryComponentTick.UnRegisterTickFunction();
	}
}

void UActorComponent::RegisterAllComponentTickFunctions(bool bRegister)
{
	RegisterComponentTickFunctions(bRegister);
}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
	// Enabling is ignored for a component that can never tick, so Activate may call this on any
	// component. Disabling is always passed on.
	if (PrimaryComponentTick.bCanEverTick || !bEnabled)
	{
		PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
	}
}

bool UActorComponent::IsComponentTickEnabled() const
{
	return PrimaryComponentTick.bCanEverTick && PrimaryComponentTick.IsTickFunctionEnabled();
}

void UActorComponent::SetComponentTickInterval(float TickInterval)
{
	PrimaryComponentTick.TickInterval = TickInterval;
}

void UActorComponent::SetTickGroup(ETickingGroup NewTickGroup)
{
	PrimaryComponentTick.SetTickGroup(NewTickGroup);
}

void UActorComponent::SetTickableWhenPaused(bool bTickableWhenPaused)
{
	PrimaryComponentTick.bTickEvenWhenPaused = bTickableWhenPaused;
}

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	// An order between two ticks has meaning only if both can tick; otherwise, or with a null
	// actor, the call does nothing.
	if (PrimaryComponentTick.bCanEverTick && PrerequisiteActor && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrimaryComponentTick.bCanEverTick && PrerequisiteComponent && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
	{
		PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

void UActorComponent::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
	// Removal does not ask for bCanEverTick, so a prerequisite can still be taken away after that
	// flag was turned off.
	if (PrerequisiteActor)
	{
		PrimaryComponentTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
	}
}

void UActorComponent::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
	if (PrerequisiteComponent)
	{
		PrimaryComponentTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
	}
}

// Destruction -----------------------------------------------------------------------------------------------

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
	(void)bPromoteChildren;
	if (bIsBeingDestroyed)
	{
		return;
	}
	// Set before the events below, so a handler that calls DestroyComponent again returns at once
	// and RegisterComponentWithWorld refuses the component.
	bIsBeingDestroyed = true;
	// Teardown runs opposite to setup: play, initialisation, registration, then ownership. EndPlay
	// and UninitializeComponent are called only if their counterparts took place.
	if (bHasBegunPlay)
	{
		EndPlay(EEndPlayReason::Destroyed);
	}
	if (bHasBeenInitialized)
	{
		UninitializeComponent();
	}
	UnregisterComponent();
	OnComponentDestroyed(false);
	if (AActor* Owner = GetOwner())
	{
		Owner->RemoveOwnedComponent(this);
	}
	MarkAsGarbage();
}

void UActorComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	(void)bDestroyingHierarchy;
}

void UActorComponent::BeginDestroy()
{
	// The object can be collected without DestroyComponent having run, so the tick function and
	// the owner's list entry are removed here as well.
	PrimaryComponentTick.UnRegisterTickFunction();
	if (AActor* Owner = OwnerPrivate)
	{
		// An owner that is itself being destroyed is left alone.
		if (!Owner->HasAnyFlags(RF_BeginDestroyed))
		{
			Owner->RemoveOwnedComponent(this);
		}
	}
	Super::BeginDestroy();
}

// Replication -----------------------------------------------------------------------------------------------

void UActorComponent::SetIsReplicated(bool bShouldReplicate)
{
	bReplicates = bShouldReplicate;
}

bool UActorComponent::IsSupportedForNetworking() const
{
	return GetIsReplicated();
}

int32 UActorComponent::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	if (AActor* Owner = GetOwner())
	{
		// The owner decides where a function runs; a component without one falls back to the base
		// class.
		return Owner->GetFunctionCallspace(Function, Stack);
	}
	return Super::GetFunctionCallspace(Function, Stack);
}

bool UActorComponent::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	// Remote calls of a component travel on its owner's channel.
	AActor* Owner = GetOwner();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	if (UNetDriver* Driver = World ? World->GetNetDriver() : nullptr)
	{
		Driver->ProcessRemoteFunction(Owner, Function, Parms, this);
		// True means the call was handed to the net driver. Without an owner, a world or a driver,
		// the base class decides.
		return true;
	}
	return Super::CallRemoteFunction(Function, Parms, OutParms, Stack);
}

bool UActorComponent::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	(void)Channel;
	(void)Bunch;
	(void)RepFlags;
	return false;
}
