// Script helpers for material parameter collections and dynamic material instances.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "KismetMaterialLibrary.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMaterialParameterCollection;

UCLASS()
class ENGINE_API UKismetMaterialLibrary : public UObject
{
	GENERATED_BODY()
public:
	// Through the world of WorldContextObject; logs and does nothing for an unknown parameter.
	static void SetScalarParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName, float ParameterValue);
	static void SetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName, const FLinearColor& ParameterValue);
	// 0 / black for an unknown parameter.
	static float GetScalarParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName);
	static FLinearColor GetVectorParameterValue(UObject* WorldContextObject, UMaterialParameterCollection* Collection, FName ParameterName);
	static UMaterialInstanceDynamic* CreateDynamicMaterialInstance(UObject* WorldContextObject, UMaterialInterface* Parent, FName OptionalName = NAME_None);
};
