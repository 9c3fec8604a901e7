// Actors, components and subsystems used by the game framework tests.
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "FrameworkTestTypes.generated.h"

#include <ostream>

// Readable strings in test failure messages.
inline void PrintTo(const FString& Value, std::ostream* Out)
{
	*Out << '"' << TCHAR_TO_UTF8(*Value) << '"';
}

// A shared record of what happened, in order.
struct FTestEventLog
{
	static TArray<FString>& Get();
	static void Add(const FString& Entry) { Get().Add(Entry); }
	static void Reset() { Get().Reset(); }
	static FString Joined() { return FString::Join(Get(), TEXT(",")); }
};

// Records every life-cycle call as "<Label>:<Event>".
UCLASS()
class ALifecycleActor : public AActor
{
	GENERATED_BODY()
public:
	ALifecycleActor();

	FString Label = TEXT("A");
	int32 ValueSetBeforeFinish = 0;
	int32 ValueSeenInBeginPlay = -1;
	bool bDestroyInBeginPlay = false;

	UPROPERTY()
	int32 Counter = 0;

	UFUNCTION()
	void OnLatentDone(int32 Linkage);

	void PostActorCreated() override;
	void PreInitializeComponents() override;
	void PostInitializeComponents() override;
	void OnConstruction(const FTransform& Transform) override;
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;

	void TimerCallback() { ++TimerCalls; }
	int32 TimerCalls = 0;
};

// Logs its tick as "<Label>" into the event log.
UCLASS()
class ATickOrderActor : public AActor
{
	GENERATED_BODY()
public:
	ATickOrderActor();
	FString Label;
	float LastDelta = 0.f;
	int32 Ticks = 0;
	void Tick(float DeltaSeconds) override;
};

UCLASS()
class UTickOrderComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UTickOrderComponent();
	FString Label;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
};

// A component with one socket, "Muzzle", 10 units ahead and turned 90 degrees.
UCLASS()
class USocketTestComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;
	bool HasAnySockets() const override { return true; }
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;
	bool CanAttachAsChild(const USceneComponent* ChildComponent, FName SocketName) const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};

// An actor with a scene root.
UCLASS()
class ASceneTestActor : public AActor
{
	GENERATED_BODY()
public:
	ASceneTestActor();

	UPROPERTY()
	TObjectPtr<USceneComponent> Root;
};

// A blocking box of half size 50 as the root.
UCLASS()
class ABlockingBoxActor : public AActor
{
	GENERATED_BODY()
public:
	ABlockingBoxActor();

	UPROPERTY()
	TObjectPtr<UBoxComponent> Box;
};

// Subsystems: A needs B; C never wants to be made.
UCLASS()
class UTestSubsystemA : public UGameInstanceSubsystem
{
	GENERATED_BODY()
public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	bool bSawDependency = false;
};

UCLASS()
class UTestSubsystemB : public UGameInstanceSubsystem
{
	GENERATED_BODY()
public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
};

UCLASS()
class UTestSubsystemC : public UGameInstanceSubsystem
{
	GENERATED_BODY()
public:
	bool ShouldCreateSubsystem(UObject* Outer) const override { (void)Outer; return false; }
	void Initialize(FSubsystemCollectionBase& Collection) override;
};

UCLASS()
class UTestTickableWorldSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()
public:
	void Tick(float DeltaTime) override { TotalTime += DeltaTime; ++Ticks; }
	float TotalTime = 0.f;
	int32 Ticks = 0;
};
