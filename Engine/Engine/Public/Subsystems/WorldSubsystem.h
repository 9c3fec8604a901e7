// Subsystems that live as long as a world; the tickable kind ticks with it.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Stats/Stats.h"
#include "Subsystems/Subsystem.h"
#include "WorldSubsystem.generated.h"

UCLASS(Abstract)
class ENGINE_API UWorldSubsystem : public USubsystem
{
	GENERATED_BODY()

public:
	UWorldSubsystem();

	UWorld* GetWorld() const final;
	UWorld& GetWorldRef() const;

	// Also refuses worlds of a type DoesSupportWorldType rejects.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	// After every world subsystem has been initialised.
	virtual void PostInitialize() {}
	// After the world's actors are initialised, before begin play.
	virtual void OnWorldComponentsUpdated(UWorld& World) { (void)World; }
	virtual void OnWorldBeginPlay(UWorld& InWorld) { (void)InWorld; }

protected:
	// Game and editor worlds by default.
	virtual bool DoesSupportWorldType(const EWorldType::Type WorldType) const;
};

UCLASS(Abstract)
class ENGINE_API UTickableWorldSubsystem : public UWorldSubsystem
{
	GENERATED_BODY()

public:
	UTickableWorldSubsystem();

	// Called once per world tick while initialised and tickable.
	virtual void Tick(float DeltaTime) { (void)DeltaTime; }
	virtual bool IsTickable() const { return true; }
	virtual bool IsTickableWhenPaused() const { return false; }
	// The statistic its ticks are counted under; the empty one unless a subsystem names its own.
	virtual TStatId GetStatId() const { return TStatId(); }

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	bool IsTickableInitialized() const { return bTickInitialized; }

private:
	bool bTickInitialized = false;
};
