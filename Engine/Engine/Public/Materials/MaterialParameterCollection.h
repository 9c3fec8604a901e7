// A set of scalar and vector parameters shared by many materials; each world holds its own values in
// an instance of the collection.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "MaterialParameterCollection.generated.h"

class UMaterialParameterCollectionInstance;
class UWorld;

USTRUCT(BlueprintType)
struct FCollectionScalarParameter
{
	GENERATED_BODY()
	UPROPERTY(EditAnywhere)
	FName ParameterName;
	UPROPERTY(EditAnywhere)
	float DefaultValue = 0.f;
};

USTRUCT(BlueprintType)
struct FCollectionVectorParameter
{
	GENERATED_BODY()
	UPROPERTY(EditAnywhere)
	FName ParameterName;
	UPROPERTY(EditAnywhere)
	FLinearColor DefaultValue = FLinearColor::Black;
};

UCLASS(BlueprintType)
class ENGINE_API UMaterialParameterCollection : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	TArray<FCollectionScalarParameter> ScalarParameters;
	UPROPERTY(EditAnywhere)
	TArray<FCollectionVectorParameter> VectorParameters;

	const FCollectionScalarParameter* GetScalarParameterByName(FName ParameterName) const;
	const FCollectionVectorParameter* GetVectorParameterByName(FName ParameterName) const;
	TArray<FName> GetScalarParameterNames() const;
	TArray<FName> GetVectorParameterNames() const;
	float GetScalarParameterDefaultValue(FName ParameterName, bool& bParameterFound) const;
	FLinearColor GetVectorParameterDefaultValue(FName ParameterName, bool& bParameterFound) const;

	// The world's instance of this collection, made on first use (null without a world).
	UMaterialParameterCollectionInstance* GetInstance(UWorld* World);
};

UCLASS()
class ENGINE_API UMaterialParameterCollectionInstance : public UObject
{
	GENERATED_BODY()
public:
	void SetCollection(UMaterialParameterCollection* InCollection) { Collection = InCollection; }
	UMaterialParameterCollection* GetCollection() const { return Collection; }

	// False (nothing stored) when the collection has no such parameter.
	bool SetScalarParameterValue(FName ParameterName, float ParameterValue);
	bool SetVectorParameterValue(FName ParameterName, const FLinearColor& ParameterValue);
	// The world's value, else the collection's default; false when the collection has no such parameter.
	bool GetScalarParameterValue(FName ParameterName, float& OutParameterValue) const;
	bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutParameterValue) const;

private:
	UPROPERTY()
	TObjectPtr<UMaterialParameterCollection> Collection;
	TMap<FName, float> ScalarParameterValues;
	TMap<FName, FLinearColor> VectorParameterValues;
};
