// Subsystem collections and the base subsystem classes.
#include "Subsystems/SubsystemCollection.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Subsystems/Subsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

// Subsystems ------------------------------------------------------------------------------------

USubsystem::USubsystem() = default;

bool USubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	// The base class accepts any outer; UWorldSubsystem narrows this to worlds of the types it
	// supports.
	return true;
}

void USubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	(void)Collection;
}

void USubsystem::Deinitialize()
{
}

UEngineSubsystem::UEngineSubsystem() = default;

UGameInstanceSubsystem::UGameInstanceSubsystem() = default;

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
	// The result is null when the outer is not a game instance, so GetWorld below tests it first.
	return Cast<UGameInstance>(GetOuter());
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

ULocalPlayerSubsystem::ULocalPlayerSubsystem() = default;

UWorld* ULocalPlayerSubsystem::GetWorld() const
{
	return GetOuter() ? GetOuter()->GetWorld() : nullptr;
}

UWorldSubsystem::UWorldSubsystem() = default;

UWorld* UWorldSubsystem::GetWorld() const
{
	// Made by its world's collection the outer is the world; made by hand under another object of a
	// world, it belongs to that object's world.
	UObject* Outer = GetOuter();
	if (UWorld* World = Cast<UWorld>(Outer))
	{
		return World;
	}
	return Outer ? Outer->GetWorld() : nullptr;
}

UWorld& UWorldSubsystem::GetWorldRef() const
{
	UWorld* World = GetWorld();
	// Use this form only where a world is certain; a caller that can run without one should take
	// the pointer from GetWorld.
	check(World != nullptr);
	return *World;
}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	// The base answer comes first, so a refusal there is final whatever the world type.
	if (!Super::ShouldCreateSubsystem(Outer))
	{
		return false;
	}
	const UWorld* World = Cast<UWorld>(Outer);
	// An outer that is not a world, or is null, fails the cast and is refused before WorldType is
	// read.
	return World != nullptr && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

UTickableWorldSubsystem::UTickableWorldSubsystem() = default;

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	// The flag goes up after the base has initialized and comes down before the base shuts down,
	// so it is true only while the base part is set up.
	Super::Initialize(Collection);
	bTickInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
	bTickInitialized = false;
	Super::Deinitialize();
}

// Collections -------------------------------------------------------------------------------------

FSubsystemCollectionBase::FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType)
{
}

// Each subsystem's own Deinitialize is called only from the collection's Deinitialize, so an owner
// that needs that shutdown must call it before the collection is destroyed.
FSubsystemCollectionBase::~FSubsystemCollectionBase()
{
	// Subsystems are objects of the outer; they go with it. Nothing is called here because the
	// outer may already be half destroyed.
	SubsystemMap.Empty();
	InitializedOrder.Empty();
}

void FSubsystemCollectionBase::Initialize(UObject* NewOuter)
{
	// A collection that already has an outer ignores a second call; Deinitialize clears the outer,
	// after which it can be filled again.
	if (Outer != nullptr || NewOuter == nullptr || BaseType == nullptr)
	{
		return;
	}
	Outer = NewOuter;
	bPopulating = true;
	// Classes still waiting for registration are registered first, or the iterator below would not
	// meet them.
	ProcessNewlyLoadedUObjects();
	// Every concrete subclass of the base type, in a stable order (by path name).
	TArray<UClass*> Candidates;
	// The classes are collected before any is instantiated, because creating subsystems makes new
	// objects while the iterator would still be walking the object list.
	for (TObjectIterator<UClass> It; It; ++It)
	{
		UClass* Class = *It;
		if (Class != nullptr && Class != BaseType && Class->IsChildOf(BaseType) && !Class->HasAnyClassFlags(CLASS_Abstract))
		{
			Candidates.Add(Class);
		}
	}
	Candidates.Sort([](const UClass& A, const UClass& B) { return A.GetPathName() < B.GetPathName(); });
	for (UClass* Class : Candidates)
	{
		// A class may already exist here because an earlier one asked for it through
		// InitializeDependency; the call then just returns the existing instance.
		AddAndInitializeSubsystem(Class);
	}
	bPopulating = false;
}

USubsystem* FSubsystemCollectionBase::AddAndInitializeSubsystem(UClass* SubsystemClass)
{
	if (USubsystem** Existing = SubsystemMap.Find(SubsystemClass))
	{
		// The instance is in the map before its Initialize runs, so finding it uninitialized means
		// the request came from inside that call. If A asks for B and B asks for A, B gets the
		// unfinished A and the warning is logged, where otherwise the two would recurse without
		// end.
		if (*Existing != nullptr && !(*Existing)->bInitialized)
		{
			UE_LOG(LogSubsystemCollection, Warning, TEXT("Subsystem %s depends on itself through its dependencies"), *SubsystemClass->GetName());
		}
		return *Existing;
	}
	// The question goes to the class default object, before an instance exists, so
	// ShouldCreateSubsystem must decide from the outer and class defaults and not from state set
	// up in Initialize.
	const USubsystem* Default = Cast<USubsystem>(SubsystemClass->GetDefaultObject());
	if (Default == nullptr || !Default->ShouldCreateSubsystem(Outer))
	{
		return nullptr;
	}
	USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
	if (Subsystem == nullptr)
	{
		return nullptr;
	}
	SubsystemMap.Add(SubsystemClass, Subsystem);
	SubsystemArrayMap.Empty();
	Subsystem->Initialize(*this);
	Subsystem->bInitialized = true;
	// The instance joins the order only after its Initialize returns, so whatever it depended on
	// stands ahead of it. If A asks for B, the order is B, A although A was started first.
	InitializedOrder.Add(Subsystem);
	return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(TSubclassOf<USubsystem> SubsystemClass)
{
	UClass* Class = SubsystemClass.Get();
	// A null Outer means the collection is not initialized or is already shut down; a dependency
	// can only be made between those two points.
	if (Class == nullptr || Outer == nullptr || !Class->IsChildOf(BaseType) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogSubsystemCollection, Error, TEXT("InitializeDependency: %s is not a subsystem of this collection"), Class ? *Class->GetName() : TEXT("None"));
		return nullptr;
	}
	return AddAndInitializeSubsystem(Class);
}

void FSubsystemCollectionBase::Deinitialize()
{
	// Shutdown runs backwards, so with the order B, A the dependent A stops while B still works.
	for (int32 Index = InitializedOrder.Num() - 1; Index >= 0; --Index)
	{
		USubsystem* Subsystem = InitializedOrder[Index];
		if (IsValid(Subsystem) && Subsystem->bInitialized)
		{
			Subsystem->Deinitialize();
			Subsystem->bInitialized = false;
		}
	}
	// Marking is a second pass, so that no subsystem is garbage while another is still running its
	// Deinitialize and may look it up.
	for (USubsystem* Subsystem : InitializedOrder)
	{
		if (Subsystem != nullptr)
		{
			Subsystem->MarkAsGarbage();
		}
	}
	InitializedOrder.Empty();
	SubsystemMap.Empty();
	SubsystemArrayMap.Empty();
	Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(UClass* SubsystemClass) const
{
	if (SubsystemClass == nullptr)
	{
		return nullptr;
	}
	// An exact class match wins over the search by base class, and may return a subsystem whose
	// Initialize has not finished.
	if (USubsystem* const* Found = SubsystemMap.Find(SubsystemClass))
	{
		return *Found;
	}
	// A base class finds the one subsystem derived from it.
	for (const auto& Pair : SubsystemMap)
	{
		// When several subsystems derive from the class, the first one in map order is returned;
		// ask for the array to get them all.
		if (Pair.Key->IsChildOf(SubsystemClass))
		{
			return Pair.Value;
		}
	}
	return nullptr;
}

const TArray<USubsystem*>& FSubsystemCollectionBase::GetSubsystemArrayInternal(UClass* SubsystemClass) const
{
	// The answer is kept per requested class, an empty one included, and lists subsystems in the
	// order they finished initializing.
	if (TArray<USubsystem*>* Cached = SubsystemArrayMap.Find(SubsystemClass))
	{
		return *Cached;
	}
	TArray<USubsystem*> Found;
	for (USubsystem* Subsystem : InitializedOrder)
	{
		if (Subsystem != nullptr && SubsystemClass != nullptr && Subsystem->IsA(SubsystemClass))
		{
			Found.Add(Subsystem);
		}
	}
	return SubsystemArrayMap.Add(SubsystemClass, MoveTemp(Found));
}
