// Subsystems: objects that the engine creates and destroys together with their outer (the engine,
// a game instance, a world or a local player), one per class.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Subsystem.generated.h"

class FSubsystemCollectionBase;

UCLASS(Abstract)
class ENGINE_API USubsystem : public UObject
{
	GENERATED_BODY()

public:
	USubsystem();

	// Asked on the class default object before the subsystem is made; false: it is not made and
	// GetSubsystem returns null for its class.
	virtual bool ShouldCreateSubsystem(UObject* Outer) const;
	// Called once after creation; InitializeDependency on the collection initialises another
	// subsystem first.
	virtual void Initialize(FSubsystemCollectionBase& Collection);
	// Called once before the outer goes, in the reverse order of initialisation.
	virtual void Deinitialize();

	bool IsInitialized() const { return bInitialized; }

private:
	friend class FSubsystemCollectionBase;
	bool bInitialized = false;
};

// A subsystem whose creation is tied to a dynamic condition (kept for compatibility).
UCLASS(Abstract)
class ENGINE_API UDynamicSubsystem : public USubsystem
{
	GENERATED_BODY()
};
