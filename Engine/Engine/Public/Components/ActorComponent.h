// UActorComponent: a reusable part of an actor. Components are registered with the actor's world,
// may tick, are activated and deactivated, and end play and are destroyed with their actor.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "Templates/Casts.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/EngineTypes.h"
#include "ActorComponent.generated.h"

class AActor;
class UActorComponent;
class UWorld;
class FTimerManager;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FActorComponentActivatedSignature, UActorComponent*, Component, bool, bReset);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FActorComponentDeactivateSignature, UActorComponent*, Component);

UCLASS(DefaultToInstanced, BlueprintType)
class ENGINE_API UActorComponent : public UObject
{
	GENERATED_BODY()

public:
	UActorComponent();
	explicit UActorComponent(const FObjectInitializer& ObjectInitializer);

	// The component's tick (off unless bCanEverTick is set in the constructor).
	FActorComponentTickFunction PrimaryComponentTick;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FName> ComponentTags;

	// Activated when registered (or when its actor initialises its components).
	UPROPERTY(EditAnywhere)
	uint8 bAutoActivate : 1;

	UPROPERTY()
	uint8 bAutoRegister : 1;

	// InitializeComponent is called only for components that set this.
	uint8 bWantsInitializeComponent : 1;

	UPROPERTY()
	uint8 bIsEditorOnly : 1;

	EComponentCreationMethod CreationMethod = EComponentCreationMethod::Native;

	UPROPERTY(BlueprintAssignable)
	FActorComponentActivatedSignature OnComponentActivated;

	UPROPERTY(BlueprintAssignable)
	FActorComponentDeactivateSignature OnComponentDeactivated;

	// Owner and world ----------------------------------------------------------------------------

	// The actor this component belongs to (its outer chain's first actor).
	AActor* GetOwner() const;
	template <class T>
	T* GetOwner() const
	{
		return Cast<T>(reinterpret_cast<UObject*>(GetOwner()));
	}
	UWorld* GetWorld() const override;
	ENetMode GetNetMode() const;
	bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
	ENetRole GetOwnerRole() const;
	bool ComponentHasTag(FName Tag) const;
	FTimerManager& GetWorldTimerManager() const;

	// Activation --------------------------------------------------------------------------------

	virtual void Activate(bool bReset = false);
	virtual void Deactivate();
	virtual void SetActive(bool bNewActive, bool bReset = false);
	virtual void ToggleActive();
	bool IsActive() const { return bIsActive; }
	virtual void SetAutoActivate(bool bNewAutoActivate);
	// Whether Activate would do something (not active yet, or a reset).
	virtual bool ShouldActivate() const;

	// Registration ----------------------------------------------------------------------------------

	// Registers with the owner's world: OnRegister, auto-activation, ticking once play has begun.
	void RegisterComponent();
	void RegisterComponentWithWorld(UWorld* InWorld);
	void UnregisterComponent();
	void ReregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	// Whether registration with the world happens automatically with the actor.
	bool AllowReregistration() const { return true; }

	// Initialisation and play -------------------------------------------------------------------

	virtual void InitializeComponent();
	virtual void UninitializeComponent();
	bool HasBeenInitialized() const { return bHasBeenInitialized; }
	virtual void BeginPlay();
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	bool HasBegunPlay() const { return bHasBegunPlay; }
	bool IsReadyForOwnerToAutoDestroy() const { return true; }
	virtual void OnComponentCreated();

	// Ticking ---------------------------------------------------------------------------------------

	virtual void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);
	virtual void SetComponentTickEnabled(bool bEnabled);
	bool IsComponentTickEnabled() const;
	void SetComponentTickInterval(float TickInterval);
	float GetComponentTickInterval() const { return PrimaryComponentTick.TickInterval; }
	void SetTickGroup(ETickingGroup NewTickGroup);
	void SetTickableWhenPaused(bool bTickableWhenPaused);
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
	void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
	void RegisterAllComponentTickFunctions(bool bRegister);

	// Destruction -------------------------------------------------------------------------------------

	// Unregisters, removes the component from its owner and marks it as garbage.
	virtual void DestroyComponent(bool bPromoteChildren = false);
	virtual void OnComponentDestroyed(bool bDestroyingHierarchy);
	bool IsBeingDestroyed() const { return bIsBeingDestroyed; }
	void BeginDestroy() override;

	// Replication (kept as data for the net driver) -------------------------------------------------

	void SetIsReplicated(bool bShouldReplicate);
	bool GetIsReplicated() const { return bReplicates; }
	bool IsSupportedForNetworking() const override;
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack) override;
	// Writes the component's own replicated sub-objects through its actor's channel.
	virtual bool ReplicateSubobjects(class UActorChannel* Channel, class FOutBunch* Bunch, struct FReplicationFlags* RepFlags);
	virtual void PreReplication(class IRepChangedPropertyTracker& ChangedPropertyTracker) { (void)ChangedPropertyTracker; }

	// Render state: components that draw mark it dirty when their look changes.
	virtual void MarkRenderStateDirty() { bRenderStateDirty = true; }
	bool IsRenderStateDirty() const { return bRenderStateDirty; }

	void PostInitProperties() override;
	// A component moved under another actor leaves its former actor's components and joins the new one's.
	void PostRename(UObject* OldOuter, const FName OldName) override;

protected:
	virtual void OnRegister();
	virtual void OnUnregister();
	// Hooks of components with physical or collision state (primitives), at (un)registration.
	virtual void OnCreatePhysicsState() { bPhysicsStateCreated = true; }
	virtual void OnDestroyPhysicsState() { bPhysicsStateCreated = false; }
	virtual bool ShouldCreatePhysicsState() const { return false; }
	virtual void RegisterComponentTickFunctions(bool bRegister);
	bool IsPhysicsStateCreated() const { return bPhysicsStateCreated; }

	UPROPERTY(Replicated)
	uint8 bReplicates : 1;

	uint8 bIsActive : 1;

private:
	friend class AActor;

	void ExecuteRegisterEvents();
	void ExecuteUnregisterEvents();

	uint8 bRegistered : 1;
	uint8 bHasBegunPlay : 1;
	uint8 bIsBeingDestroyed : 1;
	uint8 bHasBeenInitialized : 1;
	uint8 bPhysicsStateCreated : 1;
	uint8 bRenderStateDirty : 1;

	UWorld* WorldPrivate = nullptr;
	mutable AActor* OwnerPrivate = nullptr;
};
