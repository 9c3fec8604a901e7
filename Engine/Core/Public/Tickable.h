// Objects ticked once per frame by the engine loop while they exist.
#pragma once

#include "CoreTypes.h"
#include "Stats/Stats.h"

class UWorld;

enum class ETickableTickType : uint8
{
	// Ticked while IsTickable() returns true.
	Conditional,
	// Ticked every frame.
	Always,
	// Never ticked (such objects are dropped from the tick list).
	Never,
	NewObject,
};

class CORE_API FTickableObjectBase
{
public:
	virtual ~FTickableObjectBase() = default;

	virtual void Tick(float DeltaTime) = 0;
	virtual bool IsTickable() const { return true; }
	virtual ETickableTickType GetTickableTickType() const { return ETickableTickType::Conditional; }
	virtual TStatId GetStatId() const = 0;
	virtual bool IsAllowedToTick() const { return true; }
};

// Registers itself for ticking when constructed and leaves the list when destroyed. The first
// tick after construction asks GetTickableTickType (a constructor cannot call the derived one).
class CORE_API FTickableGameObject : public FTickableObjectBase
{
public:
	FTickableGameObject();
	virtual ~FTickableGameObject() override;
	FTickableGameObject(const FTickableGameObject&) = delete;
	FTickableGameObject& operator=(const FTickableGameObject&) = delete;

	virtual UWorld* GetTickableGameObjectWorld() const { return nullptr; }
	virtual bool IsTickableWhenPaused() const { return false; }
	virtual bool IsTickableInEditor() const { return false; }

	// Re-reads GetTickableTickType at the next tick (after the answer has changed).
	void SetTickableTickType(ETickableTickType InTickType);

	// Ticks every registered object whose world is World (objects without a world when World is
	// null). Paused: only objects ticked when paused. Objects created during the pass are ticked
	// from the next pass; objects destroyed during it are not ticked again. Game thread only.
	static void TickObjects(UWorld* World, int32 InTickType, bool bIsPaused, float DeltaSeconds);

	// Number of registered objects (pending ones included).
	static int32 GetNumTickableObjects();
};
