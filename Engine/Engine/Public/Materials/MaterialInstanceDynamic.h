// A material instance whose parameters change at run time.
#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInstance.h"
#include "MaterialInstanceDynamic.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UMaterialInstanceDynamic : public UMaterialInstance
{
	GENERATED_BODY()
public:
	// A new instance of ParentMaterial inside InOuter (the transient package when null); null without a parent.
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name = NAME_None);

	// Overrides are kept even for names the master does not declare; gets of such names report not found.
	UFUNCTION(BlueprintCallable)
	void SetScalarParameterValue(FName ParameterName, float Value) { SetScalarOverride(ParameterName, Value); }
	UFUNCTION(BlueprintCallable)
	void SetVectorParameterValue(FName ParameterName, FLinearColor Value) { SetVectorOverride(ParameterName, Value); }
	UFUNCTION(BlueprintCallable)
	void SetTextureParameterValue(FName ParameterName, UTexture* Value) { SetTextureOverride(ParameterName, Value); }
	void SetScalarParameterValueByInfo(const FMaterialParameterInfo& ParameterInfo, float Value) { SetScalarOverride(ParameterInfo.Name, Value); }
	void SetVectorParameterValueByInfo(const FMaterialParameterInfo& ParameterInfo, const FLinearColor& Value) { SetVectorOverride(ParameterInfo.Name, Value); }
	void SetTextureParameterValueByInfo(const FMaterialParameterInfo& ParameterInfo, UTexture* Value) { SetTextureOverride(ParameterInfo.Name, Value); }

	using UMaterialInstance::GetScalarParameterValue;
	using UMaterialInstance::GetVectorParameterValue;
	using UMaterialInstance::GetTextureParameterValue;
	// The value, or 0 / black / null when not found.
	UFUNCTION(BlueprintCallable)
	float K2_GetScalarParameterValue(FName ParameterName);
	UFUNCTION(BlueprintCallable)
	FLinearColor K2_GetVectorParameterValue(FName ParameterName);
	UFUNCTION(BlueprintCallable)
	UTexture* K2_GetTextureParameterValue(FName ParameterName);

	void ClearParameterValues() { ClearOverrides(); }
	// Copies the overrides (and the parent) of another instance.
	UFUNCTION(BlueprintCallable)
	void CopyParameterOverrides(UMaterialInstance* MaterialInstance);
	void CopyInterpParameters(UMaterialInstance* Source) { CopyParameterOverrides(Source); }
};
