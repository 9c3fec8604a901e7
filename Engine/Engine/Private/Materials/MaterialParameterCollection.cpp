/*
 * Gives each world its own overrides for the scalar and vector parameters a collection declares.
 * The collection holds names and defaults, while a per-world instance, created on first request,
 * holds only the values that were set. Reads take the override if there is one and the
 * collection's default otherwise, and both paths first check that the collection still declares
 * the name. The static library functions go from a context object to its world, then to the
 * instance, and turn failures into a warning or a neutral value.
 */
#include "Materials/MaterialParameterCollection.h"

#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogMaterialParameterCollection, Log, All);

// Linear search in which the first match wins, so a later entry with a duplicate name is never
// reached. The pointer aims into ScalarParameters itself: adding or removing entries can leave it
// dangling, so use it at once and don't store it.
const FCollectionScalarParameter* UMaterialParameterCollection::GetScalarParameterByName(FName ParameterName) const
{
	for (const FCollectionScalarParameter& P : ScalarParameters)
	{
		if (P.ParameterName == ParameterName)
		{
			return &P;
		}
	}
	return nullptr;
}

const FCollectionVectorParameter* UMaterialParameterCollection::GetVectorParameterByName(FName ParameterName) const
{
	for (const FCollectionVectorParameter& P : VectorParameters)
	{
		if (P.ParameterName == ParameterName)
		{
			return &P;
		}
	}
	return nullptr;
}

// Names keep the array's order, and duplicates are not filtered out.
TArray<FName> UMaterialParameterCollection::GetScalarParameterNames() const
{
	TArray<FName> Names;
	for (const FCollectionScalarParameter& P : ScalarParameters)
	{
		Names.Add(P.ParameterName);
	}
	return Names;
}

TArray<FName> UMaterialParameterCollection::GetVectorParameterNames() const
{
	TArray<FName> Names;
	for (const FCollectionVectorParameter& P : VectorParameters)
	{
		Names.Add(P.ParameterName);
	}
	return Names;
}

// The flag is what tells a missing parameter from one whose default really is 0, since both return
// 0.
float UMaterialParameterCollection::GetScalarParameterDefaultValue(FName ParameterName, bool& bParameterFound) const
{
	const FCollectionScalarParameter* P = GetScalarParameterByName(ParameterName);
	bParameterFound = P != nullptr;
	return P ? P->DefaultValue : 0.f;
}

FLinearColor UMaterialParameterCollection::GetVectorParameterDefaultValue(FName ParameterName, bool& bParameterFound) const
{
	const FCollectionVectorParameter* P = GetVectorParameterByName(ParameterName);
	bParameterFound = P != nullptr;
	return P ? P->DefaultValue : FLinearColor::Black;
}

UMaterialParameterCollectionInstance* UMaterialParameterCollection::GetInstance(UWorld* World)
{
	if (World == nullptr)
	{
		return nullptr;
	}
	// One instance per world and collection, kept inside the world (it dies with it).
	UObject* Outer = World;
	// The name is the lookup key within the world: a collection with unique ID 412 always asks for
	// MPCInstance_412, so a second call finds the object the first one made. Change the format and
	// the search and the creation must still share it.
	const FName InstanceName(*FString::Printf(TEXT("MPCInstance_%u"), GetUniqueID()));
	UMaterialParameterCollectionInstance* Instance = FindObjectFast<UMaterialParameterCollectionInstance>(Outer, InstanceName);
	if (Instance == nullptr)
	{
		// Transient, so runtime overrides are not saved with the world.
		Instance = NewObject<UMaterialParameterCollectionInstance>(Outer, UMaterialParameterCollectionInstance::StaticClass(), InstanceName, RF_Transient);
		// Must happen before the instance is handed out: without a collection its setters and
		// getters all return false.
		Instance->SetCollection(this);
	}
	return Instance;
}

// Only declared names are accepted, so the map cannot gather entries that no getter would return.
// Setting the same name again replaces the earlier value.
bool UMaterialParameterCollectionInstance::SetScalarParameterValue(FName ParameterName, float ParameterValue)
{
	if (Collection == nullptr || Collection->GetScalarParameterByName(ParameterName) == nullptr)
	{
		return false;
	}
	ScalarParameterValues.Add(ParameterName, ParameterValue);
	return true;
}

bool UMaterialParameterCollectionInstance::SetVectorParameterValue(FName ParameterName, const FLinearColor& ParameterValue)
{
	if (Collection == nullptr || Collection->GetVectorParameterByName(ParameterName) == nullptr)
	{
		return false;
	}
	VectorParameterValues.Add(ParameterName, ParameterValue);
	return true;
}

// With a default of 0.5 and no override this yields 0.5; after setting 0.8 it yields 0.8. On false
// the output is left untouched, which the library getters rely on for their fallback.
bool UMaterialParameterCollectionInstance::GetScalarParameterValue(FName ParameterName, float& OutParameterValue) const
{
	const FCollectionScalarParameter* P = Collection ? Collection->GetScalarParameterByName(ParameterName) : nullptr;
	if (P == nullptr)
	{
		return false;
	}
	const float* Value = ScalarParameterValues.Find(ParameterName);
	OutParameterValue = Value ? *Value : P->DefaultValue;
	return true;
}

bool UMaterialParameterCollectionInstance::GetVectorParameterValue(FName ParameterName, FLinearColor& OutParameterValue) const
{
	const FCollectionVectorParameter* P = Collection ? Collection->GetVectorParameterByName(ParameterName) : nullptr;
	if (P == nullptr)
	{
		return false;
	}
	const FLinearColor* Value = VectorParameterValues.Find(ParameterName);
	OutParameterValue = Value ? *Value : P->DefaultValue;
	return true;
}

// ---- UKismetMaterialLibrary

namespace
{
	// Null arguments are stopped here, and a context object without a world is stopped in
	// GetInstance, so callers need to test only the result.
	UMaterialParameterCollectionInstance* InstanceFor(UObject* WorldContextObject, UMaterialParameterCollection* Collection)
	{
		if (WorldContextObject == nullptr || Collection == nullptr)
		{
			return nullptr;
		}
		return Collection->GetInstance(WorldContextObject->GetWorld());
	}
}

void UKismetMaterialLibrary::SetScalarParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName, float ParameterValue)
{
	UMaterialParameterCollectionInstance* Instance = InstanceFor(WorldContextObject, Collection);
	// The warning is for an undeclared name; with no instance the call does nothing and stays
	// silent. A non-null instance also proves Collection is non-null, so the log line may
	// dereference it.
	if (Instance && !Instance->SetScalarParameterValue(ParameterName, ParameterValue))
	{
		UE_LOG(LogMaterialParameterCollection, Warning, TEXT("Invalid parameter %s for collection %s"), *ParameterName.ToString(), *Collection->GetName());
	}
}

void UKismetMaterialLibrary::SetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName, const FLinearColor& ParameterValue)
{
	UMaterialParameterCollectionInstance* Instance = InstanceFor(WorldContextObject, Collection);
	if (Instance && !Instance->SetVectorParameterValue(ParameterName, ParameterValue))
	{
		UE_LOG(LogMaterialParameterCollection, Warning, TEXT("Invalid parameter %s for collection %s"), *ParameterName.ToString(), *Collection->GetName());
	}
}

float UKismetMaterialLibrary::GetScalarParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName)
{
	// Stays 0 when there is no instance or the name is unknown. Even a read creates the world's
	// instance if none exists yet.
	float Value = 0.f;
	if (UMaterialParameterCollectionInstance* Instance = InstanceFor(WorldContextObject, Collection))
	{
		Instance->GetScalarParameterValue(ParameterName, Value);
	}
	return Value;
}

FLinearColor UKismetMaterialLibrary::GetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName)
{
	// Black is the fallback here, matching GetVectorParameterDefaultValue.
	FLinearColor Value = FLinearColor::Black;
	if (UMaterialParameterCollectionInstance* Instance = InstanceFor(WorldContextObject, Collection))
	{
		Instance->GetVectorParameterValue(ParameterName, Value);
	}
	return Value;
}

UMaterialInstanceDynamic* UKismetMaterialLibrary::CreateDynamicMaterialInstance(UObject* WorldContextObject, UMaterialInterface* Parent, FName OptionalName)
{
	// The context object is passed as the outer, so the new material instance lives inside it.
	return UMaterialInstanceDynamic::Create(Parent, WorldContextObject, OptionalName);
}
