// AActor: an object placed or spawned in a world. An actor owns components (one of them its root,
// which gives the actor its transform), ticks, has an owner and an instigator, replicates as the
// network layer decides, and goes through the engine's life cycle: constructed, PostActorCreated,
// components registered, PreInitializeComponents, PostInitializeComponents, BeginPlay, Tick,
// EndPlay and Destroyed.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "Templates/Casts.h"
#include "Templates/SubclassOf.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/EngineTypes.h"
#include "Components/SceneComponent.h"
#include "Engine/TimerHandle.h"
#include "Actor.generated.h"

class AActor;
class AController;
class APawn;
class APlayerController;
class FTimerManager;
class UActorComponent;
class UGameInstance;
class UInputComponent;
class ULevel;
class UNetConnection;
class UActorChannel;
class FOutBunch;
struct FReplicationFlags;
class IRepChangedPropertyTracker;
class UPlayer;
class UPrimitiveComponent;
class UWorld;
struct FHitResult;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FActorDestroyedSignature, AActor*, DestroyedActor);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorEndPlaySignature, AActor*, Actor, EEndPlayReason::Type, EndPlayReason);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorBeginOverlapSignature, AActor*, OverlappedActor, AActor*, OtherActor);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorEndOverlapSignature, AActor*, OverlappedActor, AActor*, OtherActor);

UCLASS(BlueprintType, Blueprintable)
class ENGINE_API AActor : public UObject
{
	GENERATED_BODY()

public:
	AActor();
	explicit AActor(const FObjectInitializer& ObjectInitializer);

	// The actor's tick (off unless bCanEverTick is set in the constructor).
	FActorTickFunction PrimaryActorTick;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FName> Tags;

	// Seconds until the actor destroys itself after BeginPlay; 0: lives until destroyed.
	UPROPERTY(EditAnywhere)
	float InitialLifeSpan = 0.f;

	// Multiplier of the world's time for this actor's ticks.
	UPROPERTY(EditAnywhere)
	float CustomTimeDilation = 1.f;

	// Replication data (the net driver reads these) ---------------------------------------------

	UPROPERTY(EditDefaultsOnly)
	uint8 bAlwaysRelevant : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bOnlyRelevantToOwner : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bNetLoadOnClient : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bNetUseOwnerRelevancy : 1;

	// Spawned locally on a client and never replicated (effects).
	uint8 bNetTemporary : 1;

	// Destroyed on clients when the server's copy goes away (cleared for tear-off).
	uint8 bTearOff : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bCanBeDamaged : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bBlockInput : 1;

	UPROPERTY(EditDefaultsOnly)
	uint8 bFindCameraComponentWhenViewTarget : 1;

	// Updates per second the net driver sends at most.
	UPROPERTY(EditDefaultsOnly)
	float NetUpdateFrequency = 100.f;

	UPROPERTY(EditDefaultsOnly)
	float MinNetUpdateFrequency = 2.f;

	// Relative priority for bandwidth (1 = normal, 3 for pawns and controllers).
	UPROPERTY(EditDefaultsOnly)
	float NetPriority = 1.f;

	UPROPERTY(EditDefaultsOnly)
	float NetCullDistanceSquared = 225000000.0f;

	UPROPERTY(EditDefaultsOnly)
	TEnumAsByte<ENetDormancy> NetDormancy;

	// The default collision handling of spawns of this class.
	UPROPERTY(EditDefaultsOnly)
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;

	// Events -------------------------------------------------------------------------------------

	UPROPERTY(BlueprintAssignable)
	FActorDestroyedSignature OnDestroyed;

	UPROPERTY(BlueprintAssignable)
	FActorEndPlaySignature OnEndPlay;

	UPROPERTY(BlueprintAssignable)
	FActorBeginOverlapSignature OnActorBeginOverlap;

	UPROPERTY(BlueprintAssignable)
	FActorEndOverlapSignature OnActorEndOverlap;

	// The input component, when input is enabled for this actor.
	UInputComponent* InputComponent = nullptr;

	// Input for a player: EnableInput gives the actor an input component when it has none (blocking
	// as bBlockInput says) and puts it on top of the controller's input stack; DisableInput takes it
	// off that controller's stack, or off every player controller's of the world for none. A pawn
	// and a player controller switch their own input instead.
	virtual void EnableInput(APlayerController* PlayerController);
	virtual void DisableInput(APlayerController* PlayerController);
	// Whether a controller gathers the input of this actor's own component (a pawn's, a controller's).
	bool InputEnabled() const { return bInputEnabled; }

	// Life cycle ---------------------------------------------------------------------------------

	// Called for spawned actors (not loaded ones) after construction, before components register.
	virtual void PostActorCreated();
	virtual void PreInitializeComponents();
	virtual void PostInitializeComponents();
	// Called when construction finishes, with the final transform.
	virtual void OnConstruction(const FTransform& Transform);
	virtual void Tick(float DeltaSeconds);
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	// Called by DestroyActor; ends play (reason Destroyed) and fires OnDestroyed.
	virtual void Destroyed();
	// Finishes a deferred spawn (or a normal one): construction, component initialisation and,
	// when the world has begun play, BeginPlay.
	void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
	void PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned, bool bNoFail, bool bDeferConstruction);
	// BeginPlay once, if the actor is initialised and has not begun play yet.
	void DispatchBeginPlay(bool bFromLevelStreaming = false);
	// EndPlay once, if the actor has begun play; then uninitialises components.
	void RouteEndPlay(const EEndPlayReason::Type EndPlayReason);
	// Runs the actor initialisation a loaded (placed) actor gets when its world starts.
	void InitializeForPlay();

	bool HasActorBegunPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay; }
	bool IsActorBeginningPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay; }
	bool IsActorInitialized() const { return bActorInitialized; }
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
	bool HasActorRegisteredAllComponents() const { return bHasRegisteredAllComponents; }
	bool HasFinishedSpawning() const { return bHasFinishedSpawning; }
	bool IsPendingKillPending() const { return bActorIsBeingDestroyed || !IsValid(this); }

	// Destroys the actor (through its world); false when it may not be destroyed here.
	bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
	void K2_DestroyActor();
	// Destroys the actor after InLifespan seconds (0 or less: never, cancelling an earlier one).
	virtual void SetLifeSpan(float InLifespan);
	virtual float GetLifeSpan() const;

	// Ticking --------------------------------------------------------------------------------------

	virtual void TickActor(float DeltaTime, enum ELevelTick TickType, FActorTickFunction& ThisTickFunction);
	void SetActorTickEnabled(bool bEnabled);
	bool IsActorTickEnabled() const;
	void SetActorTickInterval(float TickInterval);
	float GetActorTickInterval() const { return PrimaryActorTick.TickInterval; }
	void SetTickGroup(ETickingGroup NewTickGroup);
	void SetTickableWhenPaused(bool bTickableWhenPaused);
	bool CanEverTick() const { return PrimaryActorTick.bCanEverTick; }
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
	void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents);
	virtual void RegisterActorTickFunctions(bool bRegister);

	// World ----------------------------------------------------------------------------------------

	UWorld* GetWorld() const override;
	ULevel* GetLevel() const;
	FTimerManager& GetWorldTimerManager() const;
	UGameInstance* GetGameInstance() const;
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(GetGameInstance()));
	}
	ENetMode GetNetMode() const;
	bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
	// Seconds of game time since the actor was spawned.
	float GetGameTimeSinceCreation() const;
	double CreationTime = 0.0;

	// Ownership --------------------------------------------------------------------------------

	virtual void SetOwner(AActor* NewOwner);
	AActor* GetOwner() const { return Owner; }
	template <class T>
	T* GetOwner() const
	{
		return Cast<T>(Owner.Get());
	}
	// True when TestOwner is this actor's owner, its owner's owner, ...
	bool IsOwnedBy(const AActor* TestOwner) const;
	const TArray<AActor*>& GetChildren() const { return Children; }
	APawn* GetInstigator() const { return Instigator; }
	template <class T>
	T* GetInstigator() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(GetInstigator()));
	}
	void SetInstigator(APawn* InInstigator);
	AController* GetInstigatorController() const;

	bool ActorHasTag(FName Tag) const;

	// Visibility and collision -------------------------------------------------------------------

	bool IsHidden() const { return bHidden; }
	UFUNCTION(BlueprintCallable)
	virtual void SetActorHiddenInGame(bool bNewHidden);
	void SetHidden(bool bInHidden) { bHidden = bInHidden; }
	virtual void SetActorEnableCollision(bool bNewActorEnableCollision);
	bool GetActorEnableCollision() const { return bActorEnableCollision; }

	// Transform ------------------------------------------------------------------------------------

	USceneComponent* GetRootComponent() const { return RootComponent; }
	// Makes the component the root; false when it belongs to another actor.
	bool SetRootComponent(USceneComponent* NewRootComponent);
	USceneComponent* K2_GetRootComponent() const { return RootComponent; }

	FTransform GetActorTransform() const;
	const FTransform& ActorToWorld() const;
	FVector GetActorLocation() const;
	FRotator GetActorRotation() const;
	FQuat GetActorQuat() const;
	FVector GetActorScale3D() const;
	FVector GetActorScale() const { return GetActorScale3D(); }
	FVector GetActorForwardVector() const;
	FVector GetActorRightVector() const;
	FVector GetActorUpVector() const;
	virtual FVector GetVelocity() const;
	// Location and rotation used as a viewpoint (eyes for pawns).
	virtual void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

	// Each returns false when there is no root component or the move is refused.
	bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(FRotator NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetActorScale3D(FVector NewScale3D);
	void SetActorRelativeLocation(FVector NewRelativeLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetActorRelativeRotation(FRotator NewRelativeRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetActorRelativeScale3D(FVector NewRelativeScale);
	void SetActorRelativeTransform(const FTransform& NewRelativeTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	FVector GetActorRelativeScale3D() const;
	void AddActorWorldOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorWorldRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorWorldRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorWorldTransform(const FTransform& DeltaTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddActorLocalTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	// Moves the actor to DestLocation (and rotation); false when the move is refused.
	virtual bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false);

	float GetDistanceTo(const AActor* OtherActor) const;
	float GetSquaredDistanceTo(const AActor* OtherActor) const;
	float GetHorizontalDistanceTo(const AActor* OtherActor) const;
	float GetDotProductTo(const AActor* OtherActor) const;
	// The combined bounds of the actor's registered primitive components.
	virtual void GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent, bool bIncludeFromChildActors = false) const;

	// Attachment ---------------------------------------------------------------------------------

	// Attaches the root component to the parent actor's root (or named socket); false on refusal.
	bool AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void DetachFromActor(const FDetachmentTransformRules& DetachmentRules);
	AActor* GetAttachParentActor() const;
	FName GetAttachParentSocketName() const;
	// Actors whose root is attached to one of this actor's components.
	void GetAttachedActors(TArray<AActor*>& OutActors, bool bResetArray = true, bool bRecursivelyIncludeAttachedActors = false) const;
	bool IsAttachedTo(const AActor* Other) const;

	// Components ---------------------------------------------------------------------------------

	const TSet<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	void GetComponents(TArray<UActorComponent*>& OutComponents, bool bIncludeFromChildActors = false) const;
	template <class T>
	void GetComponents(TArray<T*>& OutComponents, bool bIncludeFromChildActors = false) const
	{
		(void)bIncludeFromChildActors;
		OutComponents.Reset();
		for (UActorComponent* Component : OwnedComponentsInOrder)
		{
			if (T* Typed = Cast<T>(Component))
			{
				OutComponents.Add(Typed);
			}
		}
	}
	template <class T>
	void GetComponents(TSubclassOf<UActorComponent> ComponentClass, TArray<T*>& OutComponents) const
	{
		OutComponents.Reset();
		for (UActorComponent* Component : OwnedComponentsInOrder)
		{
			if (Component && ComponentClass.Get() && Component->IsA(ComponentClass.Get()))
			{
				if (T* Typed = Cast<T>(Component))
				{
					OutComponents.Add(Typed);
				}
			}
		}
	}
	TArray<UActorComponent*> GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const;
	TArray<UActorComponent*> GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const;
	// The first component of the class (in creation order), or null.
	UActorComponent* FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const;
	template <class T>
	T* FindComponentByClass() const
	{
		return static_cast<T*>(FindComponentByClass(T::StaticClass()));
	}
	UActorComponent* GetComponentByClass(TSubclassOf<UActorComponent> ComponentClass) const { return FindComponentByClass(ComponentClass); }
	template <class T>
	T* GetComponentByClass() const
	{
		return FindComponentByClass<T>();
	}
	UActorComponent* FindComponentByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const;
	template <class T>
	T* FindComponentByTag(FName Tag) const
	{
		return static_cast<T*>(FindComponentByTag(T::StaticClass(), Tag));
	}

	// Called by components when they are created with this actor as outer (and when removed).
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);
	void AddInstanceComponent(UActorComponent* Component);
	void RemoveInstanceComponent(UActorComponent* Component);
	const TArray<UActorComponent*>& GetInstanceComponents() const { return InstanceComponents; }
	void ClearInstanceComponents(bool bDestroyComponents);

	void RegisterAllComponents();
	void UnregisterAllComponents(bool bForReregister = false);
	void ReregisterAllComponents();
	virtual void PostRegisterAllComponents();
	virtual void PostUnregisterAllComponents();
	void InitializeComponents();
	void UninitializeComponents();

	// Overlap notifications (primitive components send them) -------------------------------------

	virtual void NotifyActorBeginOverlap(AActor* OtherActor);
	virtual void NotifyActorEndOverlap(AActor* OtherActor);

	// Network (data for the net driver; standalone actors have authority) -----------------------

	void SetReplicates(bool bInReplicates);
	bool GetIsReplicated() const { return bReplicates; }
	virtual void SetReplicateMovement(bool bInReplicateMovement);
	bool IsReplicatingMovement() const { return bReplicateMovement; }
	ENetRole GetLocalRole() const { return Role; }
	ENetRole GetRemoteRole() const { return RemoteRole; }
	void SetRole(ENetRole InRole) { Role = InRole; }
	void SetRemoteRoleForBackwardsCompat(ENetRole InRemoteRole) { RemoteRole = InRemoteRole; }
	// The remote copy is driven by its owning client (player controllers, possessed pawns).
	virtual void SetAutonomousProxy(bool bInAutonomousProxy, bool bAllowForcePropertyCompare = true);
	// Swaps local and remote role (the net driver does this for a received actor).
	void ExchangeNetRoles(bool bRemoteOwner);
	bool HasAuthority() const { return GetLocalRole() == ROLE_Authority; }
	// A dormant actor (DORM_DormantAll; DORM_Initial is taken the same way) is sent to each
	// connection once, then left out of replication, costing its server nothing a tick, until
	// FlushNetDormancy (or ForceNetUpdate) says it changed; DORM_Never and DORM_Awake replicate as
	// their update frequency asks. Setting an awake kind wakes a dormant actor.
	void SetNetDormancy(ENetDormancy NewDormancy);
	bool IsNetDormant() const { return NetDormancy == DORM_DormantAll || NetDormancy == DORM_Initial; }
	void FlushNetDormancy();
	void ForceNetUpdate();
	bool IsNetForceUpdatePending() const { return bForceNetUpdate; }
	void ClearNetForceUpdate() { bForceNetUpdate = false; }
	void SetNetUpdateFrequency(float InFrequency) { NetUpdateFrequency = InFrequency; }
	float GetNetUpdateFrequency() const { return NetUpdateFrequency; }
	bool IsNetStartupActor() const { return bNetStartup; }
	void SetNetStartup(bool bInNetStartup) { bNetStartup = bInNetStartup; }
	// The actor whose connection this actor's remote calls use (the top owner).
	virtual const AActor* GetNetOwner() const;
	virtual UNetConnection* GetNetConnection() const;
	virtual UPlayer* GetNetOwningPlayer();
	bool IsSupportedForNetworking() const override { return true; }
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack) override;

	// Replication hooks (the net driver calls them) -------------------------------------------
	// Before each update: switch COND_Custom properties with DOREPLIFETIME_ACTIVE_OVERRIDE.
	virtual void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker);
	// Writes the replicated components (and what they replicate); true when anything was written.
	virtual bool ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags);
	// A client's copy received its initial state; begins play when its world has.
	virtual void PostNetInit();
	virtual void PreNetReceive() {}
	virtual void PostNetReceive() {}
	// Movement received for an actor that replicates movement (location and rotation already set).
	virtual void OnRep_ReplicatedMovement();
	virtual void PostNetReceiveLocationAndRotation() {}
	// Attachment received; attaches the root to AttachmentReplication's parent.
	virtual void OnRep_AttachmentReplication();
	virtual void OnRep_Owner() {}
	// Everything is relevant to every connection; the other relevancy fields are kept as data.
	virtual bool IsNetRelevantFor(const AActor* RealViewer, const AActor* ViewTarget, const FVector& SrcLocation) const;

	// The attachment as replicated to clients.
	struct FRepAttachment
	{
		AActor* AttachParent = nullptr;
		USceneComponent* AttachComponent = nullptr;
		FName AttachSocket;
		FVector LocationOffset = FVector::ZeroVector;
		FRotator RotationOffset = FRotator::ZeroRotator;
		FVector RelativeScale3D = FVector::OneVector;
	};
	FRepAttachment AttachmentReplication;
	// Set by the net driver on a client's new copy until its initial state is applied; BeginPlay
	// waits for PostNetInit.
	bool bAwaitingNetInit = false;

	// Naming ---------------------------------------------------------------------------------------

	FString GetActorNameOrLabel() const { return GetName(); }
	FString GetHumanReadableName() const { return GetName(); }

	void BeginDestroy() override;
	void PostLoad() override;

protected:
	virtual void BeginPlay();

	UPROPERTY(BlueprintReadOnly)
	TObjectPtr<USceneComponent> RootComponent;

	UPROPERTY(Replicated)
	uint8 bReplicates : 1;

	UPROPERTY(Replicated)
	uint8 bReplicateMovement : 1;

	UPROPERTY(Replicated)
	uint8 bHidden : 1;

	UPROPERTY()
	uint8 bActorEnableCollision : 1;

	uint8 bInputEnabled : 1;
	// Switches this actor's own input for PlayerController: only Own (or none) may ask; another
	// controller is refused with one log line.
	void SwitchOwnInput(APlayerController* PlayerController, const AController* Own, bool bEnable);

private:
	friend class UWorld;
	friend class ULevel;

	enum class EActorBeginPlayState : uint8
	{
		HasNotBegunPlay,
		BeginningPlay,
		HasBegunPlay,
	};

	void LifeSpanExpired();
	// Removes the components that Replacement displaced by taking their name.
	void DropReplacedComponents(UActorComponent* Replacement);

	UPROPERTY(Replicated)
	TObjectPtr<AActor> Owner;

	APawn* Instigator = nullptr;

	UPROPERTY()
	TEnumAsByte<ENetRole> Role;

	UPROPERTY()
	TEnumAsByte<ENetRole> RemoteRole;

	TArray<AActor*> Children;
	TSet<UActorComponent*> OwnedComponents;
	TArray<UActorComponent*> OwnedComponentsInOrder;
	TArray<UActorComponent*> InstanceComponents;

	// Where the actor is in its level's list (ULevel::Actors), INDEX_NONE when it is in none.
	int32 LevelIndex = INDEX_NONE;

	EActorBeginPlayState ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
	uint8 bActorInitialized : 1;
	uint8 bActorIsBeingDestroyed : 1;
	uint8 bHasRegisteredAllComponents : 1;
	uint8 bHasFinishedSpawning : 1;
	uint8 bActorWantsDestroyDuringBeginPlay : 1;
	uint8 bForceNetUpdate : 1;
	uint8 bNetStartup : 1;
	uint8 bDeferredSpawn : 1;
	FTimerHandle TimerHandle_LifeSpanExpired;
};
