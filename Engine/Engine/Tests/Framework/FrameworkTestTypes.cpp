/*
 * Supplies actors, components and subsystems whose overridden hooks append short strings to one
 * shared log, so that a test can compare the order in which the engine called them. The log lasts
 * for the whole process, and a test has to reset it before it compares. Other types give fixed
 * answers instead: a socket at a known transform, constant bounds, a plain scene root, a blocking
 * box.
 */
#include "FrameworkTestTypes.h"

#include "Engine/World.h"

TArray<FString>& FTestEventLog::Get()
{
	// Created on the first call and returned by reference, so each caller works on the same array.
	static TArray<FString> Log;
	return Log;
}

ALifecycleActor::ALifecycleActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// The class default object runs this constructor too; without the check it would log an entry
	// that belongs to no spawned actor.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		FTestEventLog::Add(TEXT("Constructor"));
	}
}

void ALifecycleActor::OnLatentDone(int32 Linkage)
{
	// With Label "A" and Linkage 3 the entry is "A:Latent3".
	FTestEventLog::Add(FString::Printf(TEXT("%s:Latent%d"), *Label, Linkage));
}

void ALifecycleActor::PostActorCreated()
{
	Super::PostActorCreated();
	FTestEventLog::Add(Label + TEXT(":PostActorCreated"));
}

void ALifecycleActor::PreInitializeComponents()
{
	Super::PreInitializeComponents();
	FTestEventLog::Add(Label + TEXT(":PreInitializeComponents"));
}

void ALifecycleActor::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	FTestEventLog::Add(Label + TEXT(":PostInitializeComponents"));
}

void ALifecycleActor::OnConstruction(const FTransform& Transform)
{
	Super::OnConstruction(Transform);
	FTestEventLog::Add(Label + TEXT(":OnConstruction"));
}

void ALifecycleActor::BeginPlay()
{
	Super::BeginPlay();
	// Keeps the value as it was at this moment, so later writes to ValueSetBeforeFinish do not
	// hide what BeginPlay saw.
	ValueSeenInBeginPlay = ValueSetBeforeFinish;
	FTestEventLog::Add(Label + TEXT(":BeginPlay"));
	if (bDestroyInBeginPlay)
	{
		// Comes last, so whatever the destruction logs follows the BeginPlay entry.
		Destroy();
	}
}

void ALifecycleActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	FTestEventLog::Add(Label + TEXT(":Tick"));
}

void ALifecycleActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// The reason is logged as its number: value 0 with Label "A" gives "A:EndPlay0".
	FTestEventLog::Add(FString::Printf(TEXT("%s:EndPlay%d"), *Label, static_cast<int32>(EndPlayReason)));
}

void ALifecycleActor::Destroyed()
{
	Super::Destroyed();
	FTestEventLog::Add(Label + TEXT(":Destroyed"));
}

ATickOrderActor::ATickOrderActor()
{
	PrimaryActorTick.bCanEverTick = true;
}

void ATickOrderActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	LastDelta = DeltaSeconds;
	++Ticks;
	FTestEventLog::Add(Label);
}

UTickOrderComponent::UTickOrderComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UTickOrderComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	FTestEventLog::Add(Label);
}

FTransform USocketTestComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	if (InSocketName == FName(TEXT("Muzzle")))
	{
		const FTransform Local(FRotator(0, 90, 0), FVector(10, 0, 0));
		if (TransformSpace == RTS_Component)
		{
			return Local;
		}
		// The local transform applies first, then the component's. For an unrotated, unscaled
		// component at (100, 0, 0) the socket is at (110, 0, 0) with a yaw of 90. Any space other
		// than RTS_Component gets this world result.
		return Local * GetComponentTransform();
	}
	return Super::GetSocketTransform(InSocketName, TransformSpace);
}

bool USocketTestComponent::DoesSocketExist(FName InSocketName) const
{
	return InSocketName == FName(TEXT("Muzzle"));
}

void USocketTestComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	OutSockets.Add(FComponentSocketDescription(FName(TEXT("Muzzle")), EComponentSocketType::Socket));
}

bool USocketTestComponent::CanAttachAsChild(const USceneComponent* ChildComponent, FName SocketName) const
{
	(void)ChildComponent;
	// Only the socket (or the component itself) takes children; "Sealed" refuses.
	return SocketName != FName(TEXT("Sealed"));
}

FBoxSphereBounds USocketTestComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// Only the location is used; rotation and scale leave the bounds unchanged. The radius, about
	// 8.66, is the distance from the centre to a corner of the box with half-size 5.
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(5, 5, 5), 5.0 * FMath::Sqrt(3.0));
}

ASceneTestActor::ASceneTestActor()
{
	Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	RootComponent = Root;
}

void UTestSubsystemA::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Has the collection initialize the dependency first, so "InitB" is in the log before "InitA".
	UTestSubsystemB* B = Collection.InitializeDependency<UTestSubsystemB>();
	bSawDependency = B != nullptr && B->IsInitialized();
	FTestEventLog::Add(TEXT("InitA"));
}

void UTestSubsystemA::Deinitialize()
{
	FTestEventLog::Add(TEXT("DeinitA"));
	Super::Deinitialize();
}

void UTestSubsystemB::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FTestEventLog::Add(TEXT("InitB"));
}

void UTestSubsystemB::Deinitialize()
{
	FTestEventLog::Add(TEXT("DeinitB"));
	Super::Deinitialize();
}

void UTestSubsystemC::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FTestEventLog::Add(TEXT("InitC"));
}

ABlockingBoxActor::ABlockingBoxActor()
{
	Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
	// The extent is half the size, so the box is 100 units on each side, centred on the actor
	// because it is also the root.
	Box->SetBoxExtent(FVector(50, 50, 50), false);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")), false);
	RootComponent = Box;
}
