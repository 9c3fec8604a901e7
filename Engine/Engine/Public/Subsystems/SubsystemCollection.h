// The set of subsystems of one outer: creates every non-abstract subclass of the base type that
// wants to be created, initialises them (dependencies first) and deinitialises in reverse.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Casts.h"
#include "Templates/SubclassOf.h"
#include "Subsystems/Subsystem.h"

class ENGINE_API FSubsystemCollectionBase
{
public:
	explicit FSubsystemCollectionBase(UClass* InBaseType);
	virtual ~FSubsystemCollectionBase();
	FSubsystemCollectionBase(const FSubsystemCollectionBase&) = delete;
	FSubsystemCollectionBase& operator=(const FSubsystemCollectionBase&) = delete;

	// Creates and initialises the subsystems of NewOuter. Does nothing when already initialised.
	void Initialize(UObject* NewOuter);
	// Deinitialises every subsystem, last initialised first, and releases them.
	void Deinitialize();
	bool IsInitialized() const { return Outer != nullptr; }
	UObject* GetOuter() const { return Outer; }

	// Makes sure the subsystem of that class is initialised before the caller continues; returns
	// it, or null when the class is not a subsystem of this collection or does not want to be made.
	USubsystem* InitializeDependency(TSubclassOf<USubsystem> SubsystemClass);
	template <typename TSubsystemClass>
	TSubsystemClass* InitializeDependency()
	{
		return Cast<TSubsystemClass>(InitializeDependency(TSubsystemClass::StaticClass()));
	}

	// The subsystems in the order they finished initialising.
	const TArray<USubsystem*>& GetInitializationOrder() const { return InitializedOrder; }

protected:
	USubsystem* GetSubsystemInternal(UClass* SubsystemClass) const;
	const TArray<USubsystem*>& GetSubsystemArrayInternal(UClass* SubsystemClass) const;

private:
	USubsystem* AddAndInitializeSubsystem(UClass* SubsystemClass);

	UClass* BaseType = nullptr;
	UObject* Outer = nullptr;
	TMap<UClass*, USubsystem*> SubsystemMap;
	TArray<USubsystem*> InitializedOrder;
	mutable TMap<UClass*, TArray<USubsystem*>> SubsystemArrayMap;
	bool bPopulating = false;
};

template <typename TBaseType>
class FSubsystemCollection : public FSubsystemCollectionBase
{
public:
	FSubsystemCollection() : FSubsystemCollectionBase(TBaseType::StaticClass()) {}

	template <typename TSubsystemClass>
	TSubsystemClass* GetSubsystem(const TSubclassOf<TSubsystemClass>& SubsystemClass) const
	{
		return static_cast<TSubsystemClass*>(GetSubsystemInternal(SubsystemClass.Get()));
	}
	template <typename TSubsystemClass>
	TSubsystemClass* GetSubsystem() const
	{
		return static_cast<TSubsystemClass*>(GetSubsystemInternal(TSubsystemClass::StaticClass()));
	}
	// Every subsystem of the collection that is a SubsystemClass.
	template <typename TSubsystemClass>
	const TArray<TSubsystemClass*>& GetSubsystemArray(const TSubclassOf<TSubsystemClass>& SubsystemClass) const
	{
		const TArray<USubsystem*>& Array = GetSubsystemArrayInternal(SubsystemClass.Get());
		return reinterpret_cast<const TArray<TSubsystemClass*>&>(Array);
	}
};

// The collection type of objects that own subsystems.
template <typename TBaseType>
using FObjectSubsystemCollection = FSubsystemCollection<TBaseType>;
